/*
 * Reads JSON text by recursive descent in one forward pass. value() picks a reader from the first
 * byte, and object() and array() call value() again for what they hold. The readers share one
 * cursor, which never moves back, and write straight into the value they were given. The first
 * false ends the whole parse: it passes up through the callers with no retry, leaving a
 * half-filled value behind. For that reason parse_json_quick() parses into a local value and hands
 * it over after the text has been read to its end.
 */
#include "engine/core/json_quick_parse.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/json_text.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Serves one text and keeps pointers into it, so the text must outlive the parser. It need not end
// in a zero byte, since reads are checked against end_.
class QuickParser {
public:
    explicit QuickParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
        // Reserved whole, so that a deeper array never moves the lists of
        // the arrays open around it.
        scratch_.reserve(max_json_depth);
    }

    // One value with optional space around it. The final check refuses trailing text: "1 2" stops
    // at the 2 and fails.
    bool document(json& out) {
        skip_space();
        if (!value(out, 0)) return false;
        skip_space();
        return p_ == end_;
    }

private:
    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool literal(std::string_view word) {
        // The length is compared first, so the view never reaches past the end when the text is
        // cut short, as in "tru". What follows the word is left to the caller: "truex" passes here
        // and fails where a comma, a bracket or the end is expected.
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // DEPTH: the arrays and objects open around this value.
    bool value(json& out, int depth) {
        // Reached on empty text and after a dangling "[1," or "{"a":".
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                // The value becomes an empty string first, so string() can append to it in place
                // without a copy.
                out = json::string_t();
                return string(out.get_ref<json::string_t&>());
            }
            case 't':
                out = true;
                return literal("true");
            case 'f':
                out = false;
                return literal("false");
            case 'n':
                out = nullptr;
                return literal("null");
            default:
                // Any other byte ends up here, and number() refuses it unless it is a minus sign
                // or a digit.
                return number(out);
        }
    }

    bool object(json& out, int depth) {
        // The depth includes this object, so 100 open levels pass and the 101st is refused before
        // any recursion, which bounds the use of the stack.
        if (depth > max_json_depth) return false;
        ++p_;  // '{'
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        skip_space();
        // The empty object is settled here because the loop insists on a key. That also refuses a
        // trailing comma: after {"a":1, a quote must follow.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        while (true) {
            if (p_ == end_ || *p_ != '"') return false;
            // string() appends, so the previous key has to be cleared out of the shared buffer.
            key.clear();
            if (!string(key)) return false;
            skip_space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skip_space();
            // A repeated key keeps its place and takes the later value.
            json& member = members.try_emplace(key).first->second;
            // A value that is taken replaces the member whole, so {"a":{"x":1},"a":{"y":2}} leaves
            // a with y alone, not a merge of both.
            if (!value(member, depth)) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skip_space();
        }
    }

    bool array(json& out, int depth) {
        // Besides bounding recursion, this keeps the scratch list index within the capacity
        // reserved in the constructor.
        if (depth > max_json_depth) return false;
        ++p_;  // '['
        out = json::array();
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        // The items gather in this depth's scratch list and move into an
        // array of their exact size: one allocation, where growing the array
        // item by item takes three for a vector's [x, y, z].
        if (scratch_.size() < static_cast<std::size_t>(depth)) scratch_.resize(depth);  // no move
        // Open objects count towards the depth too: in [{"a":[1]}] the outer array uses list 0 and
        // the inner one list 2. The reference is held while value() recurses and may lengthen
        // scratch_, which is why scratch_ must not reallocate.
        json::array_t& items = scratch_[depth - 1];
        items.clear();
        while (true) {
            // The item is filled in place. Nested arrays work in lists of their own, so
            // items.back() stays valid until value() returns.
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                out.get_ref<json::array_t&>().assign(std::make_move_iterator(items.begin()),
                                                     std::make_move_iterator(items.end()));
                // Drops the moved-from items but keeps the capacity for the next array at this
                // depth.
                items.clear();
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skip_space();
        }
    }

    static bool continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return c >= lo && c <= hi;
    }

    // One UTF-8 sequence starting with a byte of 0x80 or above, appended to
    // OUT; false when it is not well-formed (overlong, a surrogate, past
    // U+10FFFF, cut short).
    bool utf8_sequence(std::string& out) {
        // Read as unsigned, since bytes from 0x80 up would compare as negative where char is
        // signed.
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const std::ptrdiff_t left = end_ - p_;
        const unsigned char c = s[0];
        int length = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            if (left < 2 || !continuation(s[1])) return false;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After 0xE0 a lower second byte would be overlong, and after 0xED a higher one would
            // encode a surrogate.
            const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
            if (left < 3 || !continuation(s[1], lo, hi) || !continuation(s[2])) return false;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After 0xF0 a lower second byte would be overlong, and after 0xF4 a higher one would
            // pass U+10FFFF.
            const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
            if (left < 4 || !continuation(s[1], lo, hi) || !continuation(s[2]) ||
                !continuation(s[3]))
                return false;
        } else {
            return false;
        }
        out.append(p_, static_cast<std::size_t>(length));
        p_ += length;
        return true;
    }

    // Takes exactly four digits of either case, most significant first: "00e9" gives 14 * 16 + 9 =
    // 233.
    bool hex4(std::uint32_t& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            out = out * 16 + digit;
        }
        return true;
    }

    // Encodes by size, six bits per continuation byte: 0xE9 becomes 0xC3 0xA9. unicode_escape()
    // has already ruled out lone surrogates.
    static void append_code_point(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // \uXXXX, a surrogate pair as two of them; P_ is past the 'u'.
    bool unicode_escape(std::string& out) {
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_code_point(out, cp);
        return true;
    }

    // A string at P_ (its opening quote), its text appended to OUT.
    bool string(std::string& out) {
        ++p_;  // '"'
        while (true) {
            // Plain ASCII is gathered as a run and appended in one go; a quote, backslash, control
            // byte or non-ASCII byte ends the run.
            const char* run = p_;
            while (p_ != end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;  // a control byte must be escaped
            if (c >= 0x80) {
                if (!utf8_sequence(out)) return false;
                continue;
            }
            // A backslash.
            if (++p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!unicode_escape(out)) return false;
                    break;
                default:
                    return false;
            }
        }
    }

    static bool digit(const char* at, const char* end) {
        return at != end && *at >= '0' && *at <= '9';
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as an unsigned number
    // when whole and not negative, a signed one when whole and negative, a
    // double otherwise (the library's choice).
    bool number(json& out) {
        const char* start = p_;
        const char* q = p_;
        const bool negative = q != end_ && *q == '-';
        if (negative) ++q;
        if (!digit(q, end_)) return false;
        // A leading zero stands alone: "01" reads as 0 here, and the caller then refuses the 1.
        if (*q == '0') {
            ++q;
        } else {
            while (digit(q, end_))
                ++q;
        }
        bool whole = true;
        if (q != end_ && *q == '.') {
            whole = false;
            ++q;
            if (!digit(q, end_)) return false;
            while (digit(q, end_))
                ++q;
        }
        if (q != end_ && (*q == 'e' || *q == 'E')) {
            // An exponent makes a double even of a whole value: 1e2 is stored as 100.0.
            whole = false;
            ++q;
            if (q != end_ && (*q == '+' || *q == '-')) ++q;
            if (!digit(q, end_)) return false;
            while (digit(q, end_))
                ++q;
        }
        p_ = q;
        if (whole && negative) {
            std::int64_t v = 0;
            const auto r = std::from_chars(start, q, v);
            // from_chars reads the minus sign itself, so the lowest 64-bit value,
            // -9223372036854775808, still fits.
            if (r.ec != std::errc() || r.ptr != q) return false;
            out = v;
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto r = std::from_chars(start, q, v);
            // 18446744073709551615 is the largest taken; one more is refused, not rounded to a
            // double.
            if (r.ec != std::errc() || r.ptr != q) return false;
            out = v;
            return true;
        }
        double v = 0.0;
        const auto r = std::from_chars(start, q, v);
        if (r.ec != std::errc() || r.ptr != q || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    const char* p_;
    const char* end_;
    // One list of items per depth of open arrays (an array's items may hold
    // arrays of their own).
    std::vector<json::array_t> scratch_;
};

}  // namespace

// On failure OUT keeps what it held before.
bool parse_json_quick(std::string_view text, json& out) {
    QuickParser parser(text);
    json value;
    if (!parser.document(value)) return false;
    out = std::move(value);
    return true;
}

}  // namespace engine
