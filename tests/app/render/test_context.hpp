#pragma once
// Which OpenGL the tests' windows ask for. ctest runs every test that draws
// twice: as the game starts (desktop GL 3.3 core first) and again with
// ROADWING_TEST_GLES=1, where the window takes an OpenGL ES 3.0 context or
// none (the test then skips, saying why).
#include <cstdlib>
#include <string_view>

namespace testing_support {

inline bool gles_run() {
    const char* v = std::getenv("ROADWING_TEST_GLES");
    return v && std::string_view(v) == "1";
}

}  // namespace testing_support
