// The nesting check that runs before every JSON parse: brackets inside
// strings do not count, whatever the escapes around them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/json_text.hpp"

namespace {

TEST(JsonNestingDepth, CountsArraysAndObjectsOutsideStringsOnly) {
    struct Case {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {R"({})", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"(["[[[", "{{"])", 1},
        {R"(["a\"[[", 2])", 1},         // an escaped quote does not end the string
        {R"(["a\\", [[0]]])", 3},       // an escaped backslash does not escape the quote
        {R"(["a\\\"[[", "\\\\"])", 1},  // three backslashes: the quote is escaped
        {R"(["", [""], "\\"])", 2},     // empty strings and a lone escaped backslash
        {R"("no brackets at all")", 0},
        {R"([["unterminated [[[)", 2},  // the parser reports the open string
        {R"([] [] [[]])", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t at = 0;
        EXPECT_EQ(engine::json_nesting_depth(c.text, 100, at), c.depth);
    }
}

TEST(JsonNestingDepth, StopsAtTheLimitAndSaysWhere) {
    const std::string deep = R"({"x": "[[[[", "y": [[[[]]]]})";
    std::size_t at = 0;
    EXPECT_EQ(engine::json_nesting_depth(deep, 3, at), 4);
    EXPECT_EQ(at, deep.find("[[[[]") + 2);  // the fourth level: the third '[' of "y"

    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(engine::parse_json_text(std::string(101, '[') + std::string(101, ']'), "deep.json",
                                         out, error));
    EXPECT_EQ(error, "deep.json:1:101: nested deeper than 100 arrays and objects");
}

}  // namespace
