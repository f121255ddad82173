#include "engine/core/event_log.hpp"

#include "engine/core/time.hpp"

namespace engine {

EventLog::~EventLog() {
    flush();
}

bool EventLog::open(const std::string& path, std::string& error) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*f) {
        error = "cannot write the event log '" + path + "'";
        return false;
    }
    file_ = std::move(f);
    return true;
}

void EventLog::emit(std::string_view kind, nlohmann::json fields) {
    if (!file_ && !recording_)
        return;
    nlohmann::json rec = nlohmann::json::object();
    rec["frame"] = time_.frame;
    rec["time"] = time_.time;
    rec["realtime"] = time_.unscaled_time;
    rec["kind"] = kind;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rec[it.key()] = it.value();
    if (file_)
        *file_ << rec.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (recording_)
        records_.push_back(std::move(rec));
}

void EventLog::flush() {
    std::lock_guard lock(mutex_);
    if (file_)
        file_->flush();
}

std::vector<nlohmann::json> EventLog::of_kind(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& r : records_) {
        if (r["kind"] == kind)
            out.push_back(r);
    }
    return out;
}

}  // namespace engine
