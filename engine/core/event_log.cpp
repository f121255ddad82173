/*
 * Builds each record as one JSON object and sends it to an open file, to a list in memory, or to
 * both. The constructing thread becomes the owner, and only that thread refreshes the stamp copied
 * into records. One mutex covers the file, the list and the stamp; destruction flushes.
 */
#include "engine/core/event_log.hpp"

#include "engine/core/time.hpp"

namespace engine {

EventLog::EventLog(const Time& time) : time_(time), owner_(std::this_thread::get_id()) {}

EventLog::~EventLog() {
    flush();
}

bool EventLog::open(const std::string& path, std::string& error) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*f) {
        error = "cannot write the event log '" + path + "'";
        return false;
    }
    std::lock_guard lock(mutex_);
    file_ = std::move(f);
    return true;
}

void EventLog::set_recording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

// Call with mutex_ held. On another thread stamp_ keeps its last value.
void EventLog::take_stamp() {
    if (std::this_thread::get_id() != owner_) return;
    stamp_ = {time_.frame, time_.time, time_.unscaled_time};
}

void EventLog::emit(std::string_view kind, nlohmann::json fields) {
    std::lock_guard lock(mutex_);
    if (!file_ && !recording_) return;
    take_stamp();
    nlohmann::json rec = nlohmann::json::object();
    rec["frame"] = stamp_.frame;
    rec["time"] = stamp_.time;
    rec["realtime"] = stamp_.realtime;
    rec["kind"] = kind;
    // Copied last, so a passed field called "time" or "kind" replaces the value set above.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rec[it.key()] = it.value();
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    if (file_) *file_ << rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (recording_) records_.push_back(std::move(rec));
}

void EventLog::flush() {
    std::lock_guard lock(mutex_);
    take_stamp();
    if (file_) file_->flush();
}

std::vector<nlohmann::json> EventLog::of_kind(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& r : records_) {
        if (r["kind"] == kind) out.push_back(r);
    }
    return out;
}

void EventLog::clear_records() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace engine
