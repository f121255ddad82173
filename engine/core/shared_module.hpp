#pragma once
// Shared modules of our own, opened while the program runs: parts whose
// libraries are large to map (video decoding, the window and its GL) are built
// as modules, so a run that never needs them never loads them.
//
// A module is looked for beside the running program (its real path, from
// /proc/self/exe), then in the build tree's folder that the caller names, so
// that test and benchmark programs elsewhere in the build find it too. Once
// opened a module stays loaded until the process ends: code in it may still be
// referenced (vtables, static objects) from the program.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The folder of the running program; empty when it cannot be told.
std::filesystem::path program_dir();

// The first of `program_dir()/file_name` and `build_dir/file_name` that
// exists; the first when neither does (so a message names where it belongs).
std::filesystem::path find_module(std::string_view file_name,
                                  const std::filesystem::path& build_dir);

class SharedModule {
public:
    // Opens the module at `path`, every symbol resolved now. False with
    // "<path>: <reason>" in `error` when it is missing or cannot be linked.
    bool open(const std::filesystem::path& path, std::string& error);
    bool is_open() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // The address of `name` in the module; null with the reason in `error`.
    void* symbol(const char* name, std::string& error) const;

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace engine
