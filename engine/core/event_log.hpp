#pragma once
// The event log: what happened in a run, one JSON object a line, written as it
// happens. Every record carries frame, time (scaled seconds), realtime and kind.
// The engine and service layers write it; game code never does.
//
// Threads: emit may be called from any thread (a worker's log line reaches it
// through the log listener). Each record is built and written whole under one
// lock, so lines never interleave and the file holds them in the order emit
// took the lock. The engine's Time belongs to the thread that made the log
// (the main thread): only that thread reads it. A record from another thread
// is stamped with the time of the main thread's latest record or flush, so
// stamps never go backwards down the file.
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Time;

class EventLog {
public:
    explicit EventLog(const Time& time);
    ~EventLog();

    // Opens FILE for writing (truncating). False with a message when it cannot.
    bool open(const std::string& path, std::string& error);
    // Keeps every record in memory too (tests read them).
    void set_recording(bool on);

    void emit(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
    // Main thread (the engine calls it at the end of each frame).
    void flush();

    // Main thread, while no other thread emits (tests).
    const std::vector<nlohmann::json>& records() const { return records_; }
    std::vector<nlohmann::json> of_kind(std::string_view kind) const;
    void clear_records();

private:
    struct Stamp {
        std::int64_t frame = 0;
        double time = 0.0;
        double realtime = 0.0;
    };
    // The main thread's time now, kept for other threads' records. Under mutex_.
    void take_stamp();

    const Time& time_;
    const std::thread::id owner_;
    mutable std::mutex mutex_;  // guards everything below
    Stamp stamp_;
    std::unique_ptr<std::ofstream> file_;
    bool recording_ = false;
    std::vector<nlohmann::json> records_;
};

}  // namespace engine
