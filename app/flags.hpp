#pragma once
// Checking the values of command-line flags: each is read whole (no trailing
// characters), finite and within its allowed range, or refused with a message
// naming the flag and that range ("--dt must be a number from 0.0001 to 1,
// not 'nan'").
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Whole numbers from MIN to MAX. Signs, blanks and exponents are refused.
bool parse_whole_flag(std::string_view flag, std::string_view text, std::int64_t min,
                      std::int64_t max, std::int64_t& out, std::string& error);
// The same for unsigned 64-bit values (the seed takes the whole range).
bool parse_unsigned_flag(std::string_view flag, std::string_view text, std::uint64_t max,
                         std::uint64_t& out, std::string& error);
// Finite decimal numbers from MIN to MAX (no nan, inf or hex).
bool parse_number_flag(std::string_view flag, std::string_view text, double min, double max,
                       double& out, std::string& error);
// "2026-12-23T08:30:00" as a local time that exists: a real calendar day
// (2026-02-30 is refused) and a wall-clock time the local zone has (not one
// skipped when clocks go forward).
bool parse_local_time(std::string_view flag, std::string_view text,
                      std::chrono::system_clock::time_point& out, std::string& error);

}  // namespace app

namespace app {

// A --data-dir given on the command line: not empty, and a directory or a
// path one can be made at. (A directory that cannot be written is usable:
// the progress in it is shown, and saved once it can be.)
bool check_data_dir(const std::string& dir, std::string& error);

}  // namespace app
