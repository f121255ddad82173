#pragma once
// A readable timeline of an event log (JSON lines), for people.
#include <iosfwd>
#include <string>

namespace app {

// Prints one line per event; returns false with a message for an unreadable
// file or a line that is not a JSON object (its line number is named).
bool print_timeline(const std::string& events_file, std::ostream& out, std::string& error);

}  // namespace app
