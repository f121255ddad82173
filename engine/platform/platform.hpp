#pragma once
// What the game asks of the device: its memory, the display settings the
// renderer applies, vibration, opening a web or mail address, and quitting.
// The window layer reads the settings from here and calls in; nothing here
// knows about the window or SDL.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EventLog;

// The total memory in megabytes (floor of kB / 1024) from the text of
// /proc/meminfo. On a malformed text returns nullopt and says why in ERROR.
std::optional<int> parse_meminfo_total_mb(std::string_view text, std::string& error);

// True for an absolute http, https or mailto address made only of the
// characters a URL may hold (printable ASCII, valid %-escapes). Anything else
// (other schemes, spaces, control bytes, shell text) is refused, with the
// reason in WHY.
bool is_openable_url(std::string_view url, std::string& why);

// The name of the operating system this program was built for ("Linux",
// "Android", "Windows", "macOS"), as a player would say it.
std::string_view build_platform_name();

struct PlatformOptions {
    int quality_levels = 6;   // levels 0 .. quality_levels - 1
    int initial_quality = 5;  // until the game chooses one
};

class Platform {
public:
    explicit Platform(PlatformOptions options = {});
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Every call below records a record in LOG while one is set (null: none).
    void set_event_log(EventLog* log) { events_ = log; }

    // Total device memory in megabytes; 0 when it cannot be read (logged once).
    virtual int device_memory_mb() = 0;
    // The platform's name as a player would say it (support mails carry it).
    virtual std::string name() const { return std::string(build_platform_name()); }

    // Out-of-range levels are clamped, with a log line. APPLY_EXPENSIVE says
    // whether the renderer should apply costly changes (anti-aliasing, shadow
    // maps) at once rather than at the next convenient moment.
    void set_quality_level(int level, bool apply_expensive = true);
    int quality_level() const { return quality_; }
    bool apply_expensive_changes() const { return apply_expensive_; }
    int quality_level_count() const { return options_.quality_levels; }
    // Frames per buffer swap: 0 (off) to 4. Other values are refused, logged.
    void set_vsync(int count);
    int vsync() const { return vsync_; }
    // Multisample count: 0, 2, 4 or 8. Other values are refused, logged.
    void set_anti_aliasing(int samples);
    int anti_aliasing() const { return anti_aliasing_; }
    // Goes up with each change of the three settings above, so the renderer
    // can tell when to apply them again.
    int settings_revision() const { return revision_; }

    void vibrate();
    // Opens URL in the user's browser or mail program. False when refused
    // (see is_openable_url) or when it cannot be handed over.
    bool open_url(std::string_view url);
    // Asks the program to end; the main loop reads quit_requested().
    void quit();
    bool quit_requested() const { return quit_requested_; }
    void set_quit_handler(std::function<void()> handler) { quit_handler_ = std::move(handler); }

protected:
    virtual void do_vibrate() = 0;
    // URL has passed is_openable_url.
    virtual bool do_open_url(const std::string& url) = 0;
    // Told of each refused address (after the log line).
    virtual void url_refused(const std::string& /*url*/) {}
    void emit(std::string_view kind, const char* field = nullptr, const std::string& value = {},
              std::optional<bool> ok = std::nullopt);

private:
    PlatformOptions options_;
    EventLog* events_ = nullptr;
    int quality_ = 0;
    bool apply_expensive_ = true;
    int vsync_ = 1;
    int anti_aliasing_ = 0;
    int revision_ = 0;
    bool quit_requested_ = false;
    std::function<void()> quit_handler_;
};

struct LinuxPlatformOptions {
    PlatformOptions platform;
    std::string meminfo_path = "/proc/meminfo";
    // The device memory the game sees instead of meminfo's, in MB (the
    // --memory-mb flag); nothing else of the platform changes.
    std::optional<int> memory_mb;
    // The program given the address as its only argument (found on PATH).
    std::string url_opener = "xdg-open";
};

// The desktop Linux platform. It has no vibration motor: vibrate() calls the
// handler the window layer sets (a gamepad rumble, say), if any.
class LinuxPlatform final : public Platform {
public:
    explicit LinuxPlatform(LinuxPlatformOptions options = {});
    ~LinuxPlatform() override;

    int device_memory_mb() override;
    std::string name() const override { return "Linux"; }
    void set_vibrate_handler(std::function<void()> handler) { vibrate_ = std::move(handler); }
    // Collects opener processes that have finished; called by open_url too.
    void reap_children();
    std::size_t running_children() const { return children_.size(); }

protected:
    void do_vibrate() override;
    bool do_open_url(const std::string& url) override;

private:
    LinuxPlatformOptions options_;
    std::optional<int> memory_mb_;
    bool memory_reported_ = false;
    std::function<void()> vibrate_;
    std::vector<int> children_;  // pids
};

// For tests: a set memory size, and every request kept in order.
class TestPlatform final : public Platform {
public:
    explicit TestPlatform(int memory_mb = 4096, PlatformOptions options = {})
        : Platform(options), memory_mb(memory_mb) {}

    int device_memory_mb() override { return memory_mb; }
    // Stands in for the machine it runs on, unless a test names another.
    std::string name() const override { return platform_name; }

    int memory_mb;
    std::string platform_name{build_platform_name()};
    std::vector<std::string> opened_urls;   // accepted and "opened"
    std::vector<std::string> refused_urls;  // failed validation
    int vibrations = 0;
    bool fail_open = false;  // makes opening fail after validation

protected:
    void do_vibrate() override { ++vibrations; }
    bool do_open_url(const std::string& url) override {
        if (fail_open) return false;
        opened_urls.push_back(url);
        return true;
    }
    void url_refused(const std::string& url) override { refused_urls.push_back(url); }
};

}  // namespace engine
