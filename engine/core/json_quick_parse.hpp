#pragma once
// A fast reader of well-formed JSON into the JSON library's values, for the
// large files read at start (the gameplay scene is over a megabyte). The
// library's own parser copies every byte through its lexer's buffers and keeps
// line and column counts; this one scans the text in place.
//
// It knows no error messages: on anything it does not take (a syntax error,
// nesting deeper than max_json_depth, invalid UTF-8, a number beyond 64 bits
// or a double's range, a byte-order mark) it returns false and the caller
// parses the text again with the library, which says what is wrong and where.
// Whatever it takes, it reads to the same value as the library would
// (duplicate keys: the last one wins).
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

bool parse_json_quick(std::string_view text, nlohmann::json& out);

}  // namespace engine
