#pragma once
// The event log: what happened in a run, one JSON object a line, written as it
// happens. Every record carries frame, time (scaled seconds), realtime and kind.
// The engine and service layers write it; game code never does.
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Time;

class EventLog {
public:
    explicit EventLog(const Time& time) : time_(time) {}
    ~EventLog();

    // Opens FILE for writing (truncating). False with a message when it cannot.
    bool open(const std::string& path, std::string& error);
    // Keeps every record in memory too (tests read them).
    void set_recording(bool on) { recording_ = on; }

    void emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
    void flush();

    const std::vector<nlohmann::json>& records() const { return records_; }
    std::vector<nlohmann::json> of_kind(std::string_view kind) const;
    void clear_records() { records_.clear(); }

private:
    const Time& time_;
    // emit may be called from a worker thread (a log line of the analytics
    // completion); records and the file are guarded.
    mutable std::mutex mutex_;
    std::unique_ptr<std::ofstream> file_;
    bool recording_ = false;
    std::vector<nlohmann::json> records_;
};

}  // namespace engine
