#pragma once
// The windowed game lives in a module of its own, roadwing-window.so beside
// the binary: the window, renderer, sound card and video layer with the SDL,
// GL and font libraries they link. A headless run never opens it, and so maps
// none of those libraries.
#include "app/windowed.hpp"

extern "C" int roadwing_run_windowed(const app::GameOptions* options,
                                     const app::WindowedOptions* window_options);

namespace app {

inline constexpr const char* window_module_file = "roadwing-window.so";

// Opens the window module and runs the windowed game in it; returns the exit
// status. A module that is missing or does not fit this binary is named in a
// message (with --headless as the way to play without it) and returns 2.
int run_window_module(const GameOptions& options, const WindowedOptions& window_options);

}  // namespace app
