/*
 * Compares revision numbers at each call, so unchanged settings never reach the renderer.
 */
#include "app/render/display_settings.hpp"

namespace render {

bool DisplaySettings::follow(const engine::Platform& platform, Renderer& renderer,
                             const std::function<void(int)>& set_vsync) {
    if (platform.settings_revision() == revision_) return false;
    revision_ = platform.settings_revision();
    renderer.set_quality_level(platform.quality_level());
    renderer.set_anti_aliasing(platform.anti_aliasing() > 0 ? platform.anti_aliasing() : -1);
    // An empty callback is allowed; quality and anti-aliasing still apply without it.
    if (set_vsync) set_vsync(platform.vsync());
    return true;
}

}  // namespace render
