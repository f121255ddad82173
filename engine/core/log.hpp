#pragma once
// The engine's log: free-text lines, no levels. Lines go to stderr through
// spdlog and to every attached LogCapture (tests read those), and to the event
// log when one is open.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log_line(std::string_view text);

// Outside text (a key, a URL, a file's word) as it may stand in a log line:
// control bytes, DEL and backslashes written as \xNN, so it cannot break the
// line; bytes above 0x7f kept (UTF-8) unless `escape_non_ascii`; cut after
// `max_bytes` bytes with "..." so it cannot flood the log.
std::string printable(std::string_view text, std::size_t max_bytes, bool escape_non_ascii);

// Receives each line logged while it lives. Attach in tests to read the log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void log_line(std::string_view);
    std::vector<std::string> lines_;
};

// Observers called with every line (the event log uses this).
using LogListener = std::function<void(std::string_view)>;
int add_log_listener(LogListener listener);
void remove_log_listener(int id);
// Lines are still captured and sent to listeners, but not printed to stderr.
void set_log_quiet(bool quiet);

}  // namespace engine
