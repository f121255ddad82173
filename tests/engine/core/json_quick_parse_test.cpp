// The quick JSON reader against the library's parser: what it takes it must
// read to the very same value (types of numbers included); what it declines
// must still parse (or fail) through parse_json_text exactly as the library
// alone would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json_quick_parse.hpp"
#include "engine/core/json_text.hpp"
#include "tests/support/json_identical.hpp"

namespace {

using nlohmann::json;
using testing_support::json_identical;

TEST(JsonQuickParse, ReadsWellFormedTextAsTheLibraryDoes) {
    const std::string deepest = std::string(100, '[') + std::string(100, ']');
    const std::string texts[] = {
        R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "": []})",
        " \t\r\n{ \"spaced\" :\n[ 1 ,2\t] }\n ",
        "[0, -0, 12, -12, 18446744073709551615, -9223372036854775808]",
        "[1.5, -1.25e-3, 1E+2, 0.1, 2e0, 3.0, 1e308, -0.0]",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC\uD83D\uDE00", "\u0000x"])",
        "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"]",
        R"({"a": 1, "b": 2, "a": [3]})",  // a repeated key: the last value wins
        R"("a string alone")",
        "42",
        "null",
        deepest,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        json quick;
        ASSERT_TRUE(engine::parse_json_quick(text, quick));
        EXPECT_TRUE(json_identical(quick, json::parse(text))) << quick.dump();
    }
}

TEST(JsonQuickParse, DeclinesWhatItDoesNotTakeAndTheLibraryStillDecides) {
    const std::string texts[] = {
        "",
        "   ",
        R"({"a":})",
        "[1,]",
        R"({"a" 1})",
        R"({"a": 1,})",
        R"({1: 2})",
        "tru",
        "nul",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "+1",
        R"("open)",
        "\"a\x01\"",
        R"("\q")",
        R"("\u12")",
        R"("\uD800")",
        R"("\uDC00")",
        R"("\uD800\u0041")",
        "\"\xC0\x80\"",          // an overlong NUL
        "\"\xED\xA0\x80\"",      // a surrogate in UTF-8
        "\"\xF4\x90\x80\x80\"",  // past U+10FFFF
        "\"\xFF\"",
        "\"\xE2\x82\"",  // cut short
        "[] []",
        "\xEF\xBB\xBF{\"bom\": 1}",  // the library skips a byte-order mark
        "1e999",
        "18446744073709551616",  // past 64 bits: the library makes it a double
        "-9223372036854775809",
        std::string(101, '[') + std::string(101, ']'),
        std::string("[1\0]", 4),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        json quick = "untouched";
        EXPECT_FALSE(engine::parse_json_quick(text, quick));
        EXPECT_EQ(quick, "untouched");

        json library;
        bool library_ok = true;
        try {
            library = json::parse(text);
        } catch (const json::exception&) {
            library_ok = false;
        }
        json through;
        std::string error;
        const bool ok = engine::parse_json_text(text, "t.json", through, error);
        std::size_t at = 0;  // too deep: refused before the library sees it
        if (engine::json_nesting_depth(text, engine::max_json_depth, at) > engine::max_json_depth)
            library_ok = false;
        EXPECT_EQ(ok, library_ok) << error;
        if (ok) {
            EXPECT_TRUE(json_identical(through, library));
        } else {
            EXPECT_TRUE(error.starts_with("t.json:")) << error;
        }
    }
}

TEST(JsonQuickParse, ReadsTheShippedScenesAsTheLibraryDoes) {
    for (const char* name : {"Level1", "Menu", "First"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(ROADWING_SOURCE_DIR) + "/assets/scenes/" + name + ".json",
                         std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        json quick;
        ASSERT_TRUE(engine::parse_json_quick(text.str(), quick));
        EXPECT_TRUE(json_identical(quick, json::parse(text.str())));
    }
}

}  // namespace
