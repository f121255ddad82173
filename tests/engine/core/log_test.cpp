// Outside text made fit for a log line.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace {

// Runs printable() over a table of texts and compares the result byte for byte, control bytes,
// backslashes, UTF-8 and the length limit included.
TEST(Printable, EscapesWhatCouldBreakALineAndCutsLongText) {
    struct Case {
        std::string text;
        // A limit on the text, not on the result: "abcdef" with 4 gives "abcd...", seven bytes,
        // while "abcd" just fits and gets no dots.
        std::size_t max_bytes;
        bool escape_non_ascii;
        std::string shown;
    };
    const Case cases[] = {
        {"plain key", 80, false, "plain key"},
        {"two\nlines\r", 80, false, "two\\x0alines\\x0d"},
        {std::string("nul\0byte", 8), 80, false, "nul\\x00byte"},
        {"back\\slash\x7f", 80, false, "back\\x5cslash\\x7f"},
        {"caf\xc3\xa9", 80, false, "caf\xc3\xa9"},   // UTF-8 kept
        {"caf\xc3\xa9", 80, true, "caf\\xc3\\xa9"},  // or escaped
        {"abcdef", 4, false, "abcd..."},
        {"abcd", 4, false, "abcd"},
        {"", 4, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::printable(c.text, c.max_bytes, c.escape_non_ascii), c.shown) << c.text;
}

}  // namespace
