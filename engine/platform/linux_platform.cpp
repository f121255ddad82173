/*
 * Supplies the Linux side of the platform: it reads the device memory from a meminfo file, passes
 * vibration to an optional callback and opens addresses by starting a helper program. Started
 * helpers go on a list that is checked without waiting at the next open and at destruction, so
 * finished ones do not linger as zombies.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

extern char** environ;

namespace engine {

// The base is built before options is moved from. memory_mb_ reads the moved-to options_, which
// must therefore be declared before it.
LinuxPlatform::LinuxPlatform(LinuxPlatformOptions options)
    : Platform(options.platform), options_(std::move(options)), memory_mb_(options_.memory_mb) {}

LinuxPlatform::~LinuxPlatform() {
    // An opener still running is left to finish; it is re-parented and
    // collected by the system when this process ends.
    reap_children();
}

int LinuxPlatform::device_memory_mb() {
    if (memory_mb_) return *memory_mb_;
    std::ifstream in(options_.meminfo_path);
    std::string error;
    std::optional<int> mb;
    if (!in) {
        error = "cannot be read";
    } else {
        // Read to the end of the stream, because files under /proc report a size of zero.
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        mb = parse_meminfo_total_mb(text, error);
    }
    if (!mb) {
        // A failure is not remembered, so each call tries the file again, but only the first one
        // is logged.
        if (!memory_reported_) {
            log_line("platform: device memory unknown: " + options_.meminfo_path + " " + error +
                     "; reporting 0 MB");
            memory_reported_ = true;
        }
        return 0;
    }
    memory_mb_ = mb;
    return *mb;
}

void LinuxPlatform::do_vibrate() {
    if (vibrate_) vibrate_();
}

bool LinuxPlatform::do_open_url(const std::string& url) {
    reap_children();
    // The address is one argument of its own: no shell ever reads it.
    std::string program = options_.url_opener;
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(rc) and not errno. Success
    // means only that the helper started.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log_line("platform: cannot start '" + program +
                 "' to open an address: " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void LinuxPlatform::reap_children() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        // A result of 0 means still running, so the entry stays. ECHILD means there is no such
        // child left to collect, so keeping the entry would be pointless.
        if (r == *it || (r < 0 && errno == ECHILD)) {
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
