#pragma once
// The windowed game: SDL window, renderer, sound card, the frame loop.
#include <filesystem>
#include <optional>
#include <string>

#include "app/game_app.hpp"

namespace app {

struct WindowedOptions {
    std::filesystem::path screenshot;  // with frames: save the last frame and exit
    bool hidden = false;               // no visible window (offscreen screenshots)
    int width = 1280;
    int height = 720;
    bool gles = false;  // only an OpenGL ES 3.0 context (--gles)
};

// Runs until the window closes or the game quits; returns the exit status.
// Without a display it says so, points to --headless and returns 2.
int run_windowed(GameOptions options, const WindowedOptions& window_options);

}  // namespace app
