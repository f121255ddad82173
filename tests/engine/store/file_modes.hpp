#pragma once
// While a FileModesApply lives, the calling thread is held to file modes as
// any user is, root included: CAP_DAC_OVERRIDE leaves its effective
// capabilities (and comes back after). So a test can make a directory that
// the store cannot write (mode 0555) and have it hold under CI, which runs as
// root. Capabilities are per thread; the store runs on the test's thread.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace store_test {

class FileModesApply {
public:
    FileModesApply() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FileModesApply() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;
    // False when the capability could not be dropped (the test must say so).
    bool active() const { return active_ || ::geteuid() != 0; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace store_test
