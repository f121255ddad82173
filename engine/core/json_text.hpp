#pragma once
// Reading JSON text from files the game does not control (scenes, templates,
// config files, the player's bindings, event logs) and quoting JSON values in
// messages, so that no such input can crash a run:
// - every error of the JSON library (syntax, a number out of range such as
//   1e999, bad UTF-8) becomes a message naming the source, line and column;
// - nesting deeper than max_json_depth arrays and objects is refused before
//   it is parsed (the library's printer and every reader above it recurse
//   once per level);
// - a value quoted in a message is cut, never printed whole.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The deepest nesting of arrays and objects any file the game reads may have.
// The game's own files stay under 30.
inline constexpr int max_json_depth = 100;

// Parses TEXT into OUT. On failure returns false with ERROR set to
// "<source>:<line>:<column>: <what is wrong>".
bool parse_json_text(std::string_view text, std::string_view source, nlohmann::json& out,
                     std::string& error);

// The deepest nesting of arrays and objects in TEXT (strings skipped); stops
// counting at LIMIT + 1. Sets AT to the offset where LIMIT was passed.
int json_nesting_depth(std::string_view text, int limit, std::size_t& at);

// VALUE as it may stand in a message: scalars as JSON text, arrays and
// objects by their size ("an array of 3", "an object of 2 fields"); cut after
// MAX_BYTES with "...", control bytes escaped. Never recursive.
std::string json_brief(const nlohmann::json& value, std::size_t max_bytes = 60);

}  // namespace engine
