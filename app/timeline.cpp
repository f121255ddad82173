#include "app/timeline.hpp"

#include <fstream>
#include <iomanip>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace app {

namespace {
std::string describe(const nlohmann::json& e) {
    std::string out;
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "frame" || k == "time" || k == "realtime" || k == "kind") continue;
        if (!out.empty()) out += "  ";
        out += k + "=" + (it->is_string() ? it->get<std::string>() : it->dump());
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
        ++n;
        if (line.empty()) continue;
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) {
            error = events_file + ":" + std::to_string(n) + ": not a JSON object";
            return false;
        }
        const std::string kind = e.value("kind", "?");
        out << fmt::format("{:8.2f} {:8.2f} {:6}  {:<13} {}\n", e.value("realtime", 0.0),
                           e.value("time", 0.0), e.value("frame", 0), kind, describe(e));
    }
    return true;
}

}  // namespace app
