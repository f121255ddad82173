/*
 * Sends each log line to the attached captures, to the registered listeners and, unless quiet is
 * set, to stderr. One process-wide state, made on first use, holds these lists, and its mutex
 * guards each change to them. Listeners run on the thread that logged, after the mutex is
 * released. A separate helper escapes and cuts outside text before it goes into a line.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
// The log is process-wide like stderr itself; the analytics completion may log
// from its worker thread, so the lists are guarded.
struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::vector<std::pair<int, LogListener>> listeners;
    int next_id = 1;
    bool quiet = false;
    std::shared_ptr<spdlog::logger> logger;
};

LogState& state() {
    static LogState s;
    if (!s.logger) {
        // The _st logger does no locking of its own; log_line calls it with the state's mutex
        // held.
        s.logger = spdlog::stderr_logger_st("roadwing");
        s.logger->set_pattern("%v");
    }
    return s;
}
}  // namespace

void log_line(std::string_view text) {
    LogState& s = state();
    // Copied under the lock and called after it: a listener that adds or removes listeners would
    // otherwise lock the same non-recursive mutex twice.
    std::vector<LogListener> listeners;
    {
        std::lock_guard lock(s.mutex);
        for (LogCapture* c : s.captures)
            c->lines_.emplace_back(text);
        for (auto& [id, l] : s.listeners)
            listeners.push_back(l);
        if (!s.quiet)
            s.logger->info("{}", text);
    }
    for (auto& l : listeners)
        l(text);
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    auto& c = state().captures;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

int add_log_listener(LogListener listener) {
    std::lock_guard lock(state().mutex);
    // Ids count up from 1 and are not reused after a removal.
    int id = state().next_id++;
    state().listeners.emplace_back(id, std::move(listener));
    return id;
}

void remove_log_listener(int id) {
    std::lock_guard lock(state().mutex);
    auto& l = state().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

void set_log_quiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

std::string printable(std::string_view text, std::size_t max_bytes, bool escape_non_ascii) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < max_bytes; ++i) {
        // Unsigned, or bytes above 0x7f could be negative and pass for control bytes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '\\' || (escape_non_ascii && c > 0x7f)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts input bytes: an escaped byte takes four in the output, and text of exactly
    // max_bytes gets no dots.
    if (text.size() > max_bytes) out += "...";
    return out;
}

}  // namespace engine
