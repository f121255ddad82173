/*
 * Turns a log of one JSON object per line into a table of times, frame, kind and remaining fields.
 * print_timeline reads and checks one record at a time, then has describe build the last column.
 * Rows are written as they are read, so a bad record ends the run with the rows before it already
 * in the output.
 */
#include "app/timeline.hpp"

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"

namespace app {

namespace {
// Joins the fields that have no column of their own as key=value pairs, two spaces apart. Strings
// go in without JSON quotes; other values are dumped on one line, with invalid UTF-8 replaced
// because a strict dump would throw.
std::string describe(const nlohmann::json& e) {
    std::string out;
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "frame" || k == "time" || k == "realtime" || k == "kind") continue;
        if (!out.empty()) out += "  ";
        // Values are cut: a log line may come from anywhere.
        const std::string text =
            it->is_string() ? it->get<std::string>()
                            : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += engine::printable(k, 40, false) + "=" + engine::printable(text, 200, false);
    }
    return out;
}
}  // namespace

bool print_timeline(const std::string& events_file, std::ostream& out, std::string& error) {
    std::ifstream in(events_file);
    if (!in) {
        error = events_file + ": cannot be read";
        return false;
    }
    out << "  real s   game s  frame  event\n";
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank lines are skipped but still counted, so the number in a message matches the one an
        // editor shows.
        ++n;
        if (line.empty()) continue;
        const std::string where = events_file + ":" + std::to_string(n);
        nlohmann::json e;
        if (!engine::parse_json_text(line, where, e, error)) return false;
        if (!e.is_object()) {
            error = where + ": not a JSON object";
            return false;
        }
        // The fields every record has, when present, must have their types.
        double realtime = 0.0, time = 0.0;
        std::int64_t frame = 0;
        std::string kind = "?";
        // Types are checked before the reads below, since get<double>() on a string would throw.
        // An absent field keeps its default, and a frame written as 12.0 is refused because it
        // parses as a float.
        for (const char* key : {"realtime", "time", "frame"}) {
            auto it = e.find(key);
            if (it == e.end()) continue;
            if (!it->is_number() ||
                (std::string_view(key) == "frame" && !it->is_number_integer())) {
                error = where + ": " + key + ": expected " +
                        (std::string_view(key) == "frame" ? "a whole number" : "a number") +
                        ", not " + engine::json_brief(*it);
                return false;
            }
        }
        if (auto it = e.find("realtime"); it != e.end()) realtime = it->get<double>();
        if (auto it = e.find("time"); it != e.end()) time = it->get<double>();
        if (auto it = e.find("frame"); it != e.end()) frame = it->get<std::int64_t>();
        if (auto it = e.find("kind"); it != e.end()) {
            if (!it->is_string()) {
                error = where + ": kind: expected a string, not " + engine::json_brief(*it);
                return false;
            }
            kind = engine::printable(it->get<std::string>(), 40, false);
        }
        out << fmt::format("{:8.2f} {:8.2f} {:6}  {:<13} {}\n", realtime, time, frame, kind,
                           describe(e));
    }
    return true;
}

}  // namespace app
