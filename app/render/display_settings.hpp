#pragma once
// Carries the platform's display settings (quality level, anti-aliasing,
// vertical sync) to the renderer and the window whenever they change.
//
//   render::DisplaySettings display;
//   ... each frame, before engine.frame():
//   display.follow(platform, renderer, [&](int n) { window.set_vsync(n); });
#include <functional>

#include "app/render/renderer.hpp"
#include "engine/platform/platform.hpp"

namespace render {

class DisplaySettings {
public:
    // Applies the settings when the platform's revision moved since the last
    // call (and on the first call). Anti-aliasing 0 leaves the quality level's
    // own multisampling; 2, 4 or 8 override it. True when it applied.
    bool follow(const engine::Platform& platform, Renderer& renderer,
                const std::function<void(int)>& set_vsync);

private:
    int revision_ = -1;
};

}  // namespace render
