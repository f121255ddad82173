#include "engine/core/shared_module.hpp"

#include <dlfcn.h>

#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path program_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

fs::path find_module(std::string_view file_name, const fs::path& build_dir) {
    std::error_code ec;
    const fs::path dir = program_dir();
    const fs::path beside = dir.empty() ? fs::path(file_name) : dir / file_name;
    if (fs::is_regular_file(beside, ec)) return beside;
    if (!build_dir.empty()) {
        const fs::path built = build_dir / file_name;
        if (fs::is_regular_file(built, ec)) return built;
    }
    return beside;
}

bool SharedModule::open(const fs::path& path, std::string& error) {
    path_ = path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = path.string() + ": no such module (it belongs beside the program)";
        return false;
    }
    // RTLD_NOW: a module that does not fit this program fails here, with the
    // missing symbol named, not at some later call. RTLD_LOCAL: its own
    // libraries stay out of the program's symbol lookups.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error = path.string() + ": cannot be loaded (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    return true;
}

void* SharedModule::symbol(const char* name, std::string& error) const {
    if (!handle_) {
        error = path_.string() + ": not loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* why = dlerror();
        error = path_.string() + ": has no " + name + " (" + (why ? why : "null symbol") + ")";
    }
    return address;
}

}  // namespace engine
