#pragma once
// The analytics service the game ships with. Its dependency check completes
// later on a worker thread; design events are appended, one JSON object a
// line, to analytics.jsonl in the data directory and recorded in the event log
// as kind "design_event" with "name" and "sent".
//
// The check's latency is counted one of two ways. On a worker thread (a
// window): the completion runs there after `check_delay_ms` of wall-clock
// time, and must only touch thread-safe state (an atomic flag, a log line);
// AnalyticsGate is built for exactly that. On the engine's clock (headless):
// the completion runs on the main thread at the end of the first frame whose
// real time (the manual clock, `--dt` a frame) is `check_delay_ms` past the
// start of the check, so a run completes it at the same frame every time.
// Everything else is for the main thread.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/engine.hpp"

namespace engine {

struct AnalyticsConfig {
    int dependency_status = 0;  // what the check reports; 0 means all is available
    int check_delay_ms = 300;   // how long the check takes
};

bool parse_analytics_config(std::string_view text, std::string_view source, AnalyticsConfig& out,
                            std::string& error);
bool load_analytics_config(const std::filesystem::path& path, AnalyticsConfig& out,
                           std::string& error);

// How the dependency check's latency is counted.
enum class AnalyticsTiming { WorkerThread, EngineClock };

class AnalyticsService final : public System {
public:
    // Design events go to `data_dir`/analytics.jsonl; the directory is made
    // when the first event is written.
    AnalyticsService(Engine& engine, AnalyticsConfig config, std::filesystem::path data_dir,
                     AnalyticsTiming timing = AnalyticsTiming::WorkerThread);
    // Stops a check still waiting (its callback is then never called).
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Starts the check; `done(status)` runs after the configured delay, on a
    // worker thread or on the main thread as `timing` says. A second call
    // while one runs is refused (false).
    bool check_dependencies(std::function<void(int status)> done);
    bool checking() const { return checking_.load(); }

    // Appends the event; false (with a log line naming the file) when the file
    // cannot be written. Main thread only.
    bool send_design_event(std::string_view name);

    std::filesystem::path events_file() const { return data_dir_ / "analytics.jsonl"; }
    Engine& engine() { return engine_; }

    // On the engine's clock, completes a check that is due; records the
    // check's result in the event log on the main thread.
    void end_frame() override;

private:
    void join_worker();
    void start_worker(int status, double due, std::function<void(int)> done);

    Engine& engine_;
    AnalyticsConfig config_;
    std::filesystem::path data_dir_;
    AnalyticsTiming timing_;
    // A check waiting on the engine's clock: due at this real time (seconds).
    double due_at_ = 0.0;
    std::function<void(int)> pending_done_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
    // The engine's unscaled time as of the last frame's end, for the worker to
    // wait on (guarded by mutex_).
    double real_time_ = 0.0;
    std::atomic<bool> checking_{false};
    // The status of a finished check waiting to be logged; kNoResult when none.
    static constexpr int kNoResult = -0x7fffffff;
    std::atomic<int> finished_status_{kNoResult};
};

// The ready flag in front of the service: design events sent before the flag
// is set are dropped with a log line and recorded with "sent": false. The flag
// may be written from the dependency check's worker thread.
class AnalyticsGate {
public:
    explicit AnalyticsGate(AnalyticsService& service) : service_(service) {}

    std::atomic<bool> ready{false};

    // True when the event went out.
    bool send(std::string_view name);

private:
    AnalyticsService& service_;
};

}  // namespace engine
