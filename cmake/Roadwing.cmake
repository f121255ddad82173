# Helpers shared by every module's CMakeLists.txt.

# Adds each immediate sub-folder of DIR that has a CMakeLists.txt, in name order,
# then recurses into sub-folders that have none (tests/engine/core, game/level, ...).
# ROADWING_SKIP_DIRS: a regular expression of folders to leave out (for a
# developer building while a module is half-written in the same tree).
function(roadwing_add_subdirectories dir)
  if(ROADWING_SKIP_DIRS AND "${dir}" MATCHES "${ROADWING_SKIP_DIRS}")
    return()
  endif()
  set(base "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  if(NOT IS_DIRECTORY "${base}")
    return()
  endif()
  if(EXISTS "${base}/CMakeLists.txt")
    add_subdirectory("${base}")
    return()
  endif()
  file(GLOB children RELATIVE "${base}" "${base}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${base}/${child}")
      roadwing_add_subdirectories("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# Compile options for the module libraries only, after the build type's flags:
# the sanitizer build optimises the engine and game code that the tests spend
# their time in, while the test programs themselves compile unoptimised.
set(ROADWING_MODULE_COMPILE_OPTIONS "" CACHE STRING
    "Extra compile options for the libraries made by roadwing_module")

# Precompiled headers: the third-party headers nearly every source parses (JSON,
# GLM, the common standard headers; GoogleTest and GoogleMock for tests) are
# compiled once per build into two headers that every module and every test
# reuses; parsing them took several seconds per compiled file. Off in the debug
# preset, where a missing include must show. GCC only: sharing one header across
# targets relies on GCC accepting it beside definitions it never saw (the
# fuzz preset's clang builds without). -Winvalid-pch reports a file that cannot
# use its header, which then still compiles, only slower.
option(ROADWING_PCH "Precompile the common third-party headers" ON)
if(ROADWING_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ROADWING_PCH OFF)
endif()
set(roadwing_pch_common
    <algorithm> <cmath> <cstdint> <filesystem> <fstream> <functional> <memory> <optional>
    <string> <string_view> <unordered_map> <vector>
    <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
if(ROADWING_PCH)
  add_compile_options(-Winvalid-pch)
  # SDL's flags define _REENTRANT for the targets that link it, and a header
  # precompiled without it is refused there. For glibc it only asks for POSIX
  # 1995, below what g++ selects anyway, so every target gets it.
  add_compile_definitions(_REENTRANT)
  set(pch_source "${CMAKE_BINARY_DIR}/roadwing_pch.cpp")
  if(NOT EXISTS "${pch_source}")
    file(WRITE "${pch_source}" "// Holds the precompiled headers that modules and tests reuse.\n")
  endif()
  # The flags that reach the headers must be those of the targets that reuse them.
  add_library(roadwing_pch_modules OBJECT "${pch_source}")
  target_link_libraries(roadwing_pch_modules PRIVATE nlohmann_json::nlohmann_json glm::glm)
  target_compile_options(roadwing_pch_modules PRIVATE ${ROADWING_MODULE_COMPILE_OPTIONS})
  target_precompile_headers(roadwing_pch_modules PRIVATE ${roadwing_pch_common})
  if(ROADWING_TESTS)
    add_library(roadwing_pch_tests OBJECT "${pch_source}")
    target_link_libraries(roadwing_pch_tests PRIVATE nlohmann_json::nlohmann_json glm::glm
                          GTest::gtest GTest::gmock)
    target_precompile_headers(roadwing_pch_tests PRIVATE ${roadwing_pch_common}
                              <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endif()

# roadwing_module(NAME SOURCES a.cpp b.cpp DEPS other::targets)
# A static library for one engine or game module; headers sit beside sources and
# are included from the repository root ("engine/core/scene.hpp").
function(roadwing_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  target_compile_options(${name} PRIVATE ${ROADWING_MODULE_COMPILE_OPTIONS})
  if(ROADWING_PCH)
    target_precompile_headers(${name} REUSE_FROM roadwing_pch_modules)
  endif()
endfunction()

# roadwing_test(NAME SOURCES a_test.cpp DEPS engine_core)
# One GoogleTest executable; every test case becomes one CTest test so ctest -j
# runs them in parallel.
function(roadwing_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE ROADWING_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ROADWING_PCH)
    target_precompile_headers(${name} REUSE_FROM roadwing_pch_tests)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "ROADWING_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# roadwing_bench(NAME SOURCES a_bench.cpp DEPS engine_core)
function(roadwing_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  if(ROADWING_PCH AND NOT ROADWING_MODULE_COMPILE_OPTIONS)
    target_precompile_headers(${name} REUSE_FROM roadwing_pch_modules)
  endif()
  set_property(GLOBAL APPEND PROPERTY ROADWING_BENCHES ${name})
endfunction()

# Shared modules opened at run time (engine/core/shared_module.hpp) go beside
# the game's binary, build/<preset>/app, where the binary looks first; tests
# and benchmarks elsewhere in the tree are given this folder to look in.
set(ROADWING_SHARED_MODULE_DIR "${CMAKE_BINARY_DIR}/app")
