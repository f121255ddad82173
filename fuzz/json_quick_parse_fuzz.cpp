// Feeds arbitrary bytes to the quick JSON reader and to the JSON library: what
// the quick reader takes the library must take too, to the same value with the
// same kinds of number all the way down. What it declines the library decides.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/json_quick_parse.hpp"
#include "tests/support/json_identical.hpp"

namespace {

using nlohmann::json;
using testing_support::json_identical;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json quick;
    if (!engine::parse_json_quick(text, quick)) return 0;
    json library;
    try {
        library = json::parse(text);
    } catch (const json::exception& e) {
        std::fprintf(stderr, "the quick reader took what the library refuses: %s\n", e.what());
        std::abort();
    }
    if (!json_identical(quick, library)) {
        std::fprintf(stderr, "the quick reader read another value than the library\n");
        std::abort();
    }
    return 0;
}
