/*
 * Finds the window module, looks up its entry point by name and runs the windowed game through it.
 */
#include "app/window_module.hpp"

#include <iostream>

#include "engine/core/shared_module.hpp"

namespace app {

int run_window_module(const GameOptions& options, const WindowedOptions& window_options) {
    // Beside the binary only: the module is built for this binary alone.
    const std::filesystem::path path = engine::find_module(window_module_file, {});
    // Stays in scope until run returns, as the code being run belongs to this module.
    engine::SharedModule module;
    std::string error;
    void* entry = nullptr;
    // The lookup happens only once the module is open; whichever step fails leaves its reason in
    // error.
    if (!module.open(path, error) ||
        (entry = module.symbol("roadwing_run_windowed", error)) == nullptr) {
        std::cerr << "The window cannot start: " << error << "\n"
                  << "A windowed game needs " << window_module_file
                  << " beside the program; run 'roadwing --headless' to play without it.\n";
        return 2;
    }
    // The type comes from the header's declaration, so the call always matches the declared
    // signature.
    const auto run = reinterpret_cast<decltype(&roadwing_run_windowed)>(entry);
    return run(&options, &window_options);
}

}  // namespace app
