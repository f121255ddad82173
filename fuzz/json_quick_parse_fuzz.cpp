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

namespace {

using nlohmann::json;

bool same(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key() || !same(ia.value(), ib.value())) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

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
    if (!same(quick, library)) {
        std::fprintf(stderr, "the quick reader read another value than the library\n");
        std::abort();
    }
    return 0;
}
