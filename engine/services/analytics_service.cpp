/*
 * Runs a configurable dependency check that finishes after a delay, and appends design events to a
 * file as JSON lines. check_dependencies either stores the callback for end_frame to run, or
 * starts a worker that sleeps until end_frame publishes a late enough engine time. Both routes
 * leave the status in finished_status_, which end_frame takes and logs on the main thread.
 * AnalyticsGate drops events until its flag is set, then passes them to the service.
 */
#include "engine/services/analytics_service.hpp"

#include <chrono>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/services/config_file.hpp"

namespace engine {

bool parse_analytics_config(std::string_view text, std::string_view source, AnalyticsConfig& out,
                            std::string& error) {
    error.clear();
    auto json = ConfigObject::parse(text, source, error);
    if (!json) return false;
    AnalyticsConfig c;
    ConfigObject root(*json, std::string(source), "", &error);
    root.integer("dependency_status", -1000000, 1000000, c.dependency_status);
    root.integer("check_delay_ms", 0, 600000, c.check_delay_ms);
    root.refuse_unknown();
    if (!root.ok()) return false;
    out = c;
    return true;
}

bool load_analytics_config(const std::filesystem::path& path, AnalyticsConfig& out,
                           std::string& error) {
    std::string text;
    if (!read_config_text(path, text, error)) return false;
    return parse_analytics_config(text, path.string(), out, error);
}

AnalyticsService::AnalyticsService(Engine& engine, AnalyticsConfig config,
                                   std::filesystem::path data_dir, AnalyticsTiming timing)
    : engine_(engine), config_(config), data_dir_(std::move(data_dir)), timing_(timing) {
    engine_.add_system(*this);
}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep, which would make the join hang. The join comes before any member is destroyed
// because the worker uses them through `this`; if the callback is already running, the destructor
// waits for it.
AnalyticsService::~AnalyticsService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    join_worker();
    engine_.remove_system(*this);
}

void AnalyticsService::join_worker() {
    // Joining a thread that was never started, or was already joined, would throw.
    if (worker_.joinable()) worker_.join();
}

bool AnalyticsService::check_dependencies(std::function<void(int status)> done) {
    if (checking_.load()) {
        engine_.events().emit("analytics", {{"op", "check_dependencies"}, {"accepted", false}});
        log_line("analytics: a dependency check is already running");
        return false;
    }
    engine_.events().emit("analytics", {{"op", "check_dependencies"}, {"accepted", true}});
    checking_ = true;
    if (timing_ == AnalyticsTiming::EngineClock) {
        // Due time is in engine seconds: a check started at 2.0 with a 300 ms delay is due at 2.3.
        due_at_ = engine_.time().unscaled_time + config_.check_delay_ms / 1000.0;
        // A non-empty pending_done_ is what tells end_frame that a check is waiting, so an empty
        // callback is replaced by one that does nothing.
        pending_done_ = done ? std::move(done) : [](int) {};
        return true;
    }
    // A worker that has ended stays joinable, and assigning a new thread over a joinable one
    // terminates the program.
    join_worker();  // the previous check has finished its callback
    start_worker(config_.dependency_status,
                 engine_.time().unscaled_time + config_.check_delay_ms / 1000.0, std::move(done));
    return true;
}

void AnalyticsService::start_worker(int status, double due, std::function<void(int)> done) {
    // The worker waits on the engine's real-time clock as the main thread
    // publishes it at each frame's end (a window's clock follows the wall), so
    // its tests decide the outcome by the frames they run, not the machine's speed.
    worker_ = std::thread([this, status, due, done = std::move(done)] {
        {
            std::unique_lock lock(mutex_);
            // Stopping wins over being due: if both hold on waking, the callback is skipped. The
            // lock is released before the callback runs, so a slow callback does not block
            // end_frame.
            wake_.wait(lock, [&] { return stopping_ || real_time_ + 1e-6 >= due; });
            if (stopping_) {
                checking_ = false;
                return;  // shutting down: nobody is left to tell
            }
        }
        // Stored before the callback, so the main thread may log the result while the callback is
        // still running. checking_ clears only afterwards, so a new check requested from inside
        // this callback is refused.
        finished_status_ = status;
        if (done) done(status);
        checking_ = false;
    });
}

void AnalyticsService::end_frame() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            real_time_ = engine_.time().unscaled_time;
        }
        wake_.notify_all();
    }
    // A microsecond's slack, so that a delay of whole frames (300 ms at 1/60 s
    // frames) is not a frame late through rounding of the summed frame times.
    if (pending_done_ && engine_.time().unscaled_time + 1e-6 >= due_at_) {
        // The callback is taken out and checking_ cleared before the call, so the callback may
        // itself start another check without its new pending_done_ being wiped.
        auto done = std::move(pending_done_);
        pending_done_ = nullptr;
        finished_status_ = config_.dependency_status;
        checking_ = false;
        done(config_.dependency_status);
    }
    // The exchange reads and resets in one step, so each result is logged once even if the worker
    // stores it at this moment. Statuses accepted by the parser lie within a million of zero and
    // cannot equal kNoResult.
    const int status = finished_status_.exchange(kNoResult);
    if (status != kNoResult)
        engine_.events().emit("analytics", {{"op", "dependencies_checked"}, {"status", status}});
}

namespace {
std::string utc_iso8601(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // The reentrant form fills a local tm instead of a shared static one. Fractions of a second
    // are dropped.
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

bool AnalyticsService::send_design_event(std::string_view name) {
    auto refuse = [&](const std::string& why) {
        log_line("analytics: design event \"" + std::string(name) + "\" not sent: " + why);
        engine_.events().emit("design_event", {{"name", name}, {"sent", false}, {"error", why}});
        return false;
    };
    if (name.empty()) return refuse("the name is empty");
    std::error_code ec;
    // The error code is tested rather than the return value, which is also false when the
    // directory already exists.
    std::filesystem::create_directories(data_dir_, ec);
    if (ec)
        return refuse("cannot make the data directory '" + data_dir_.string() +
                      "': " + ec.message());
    const auto path = events_file();
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return refuse("cannot open '" + path.string() + "' for appending");
    const Time& t = engine_.time();
    nlohmann::json line = {{"name", name},
                           {"frame", t.frame},
                           {"realtime", t.unscaled_time},
                           {"wall", utc_iso8601(engine_.clock().wall_now())}};
    // An indent of -1 keeps the object on one line, and invalid UTF-8 in the name is replaced
    // instead of making dump throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Buffered output may fail only when flushed, so the flush must precede the stream test.
    out.flush();
    if (!out) return refuse("cannot write to '" + path.string() + "'");
    engine_.events().emit("design_event", {{"name", name}, {"sent", true}});
    return true;
}

bool AnalyticsGate::send(std::string_view name) {
    // Dropped events are not queued for later. Their record carries "reason", whereas a refusal by
    // the service carries "error".
    if (!ready.load()) {
        log_line("analytics not ready; design event dropped: " + std::string(name));
        service_.engine().events().emit("design_event",
                                        {{"name", name}, {"sent", false}, {"reason", "not_ready"}});
        return false;
    }
    return service_.send_design_event(name);
}

}  // namespace engine
