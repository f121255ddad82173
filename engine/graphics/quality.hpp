#pragma once
// Rendering quality levels 0 (cheapest) to 5 (best). The platform's quality
// level picks a row; the renderer reads it each frame.
//
// No level multisamples of its own: the devices of the top levels have dense
// screens, where a stair-step edge of one pixel is hard to see at arm's
// length, and a multisampled 3D image is drawn offscreen, resolved and
// copied into the window (full-size passes a phone's GPU pays in memory
// traffic, on top of the samples themselves). Their budget goes to shadows
// and distance instead, drawn straight into the window. The player's
// anti-aliasing setting (2, 4 or 8 samples) still turns it on at any level.
#include <algorithm>
#include <array>

namespace engine {

struct QualitySettings {
    float render_scale;   // 3D resolution as a fraction of the window's pixels
    int msaa_samples;     // multisample anti-aliasing of the 3D image: 0, 2 or 4
    bool shadows;         // directional shadow map
    float draw_distance;  // metres; meshes farther from the camera are skipped
    bool decorations;     // draw MeshRenderers marked decorative
};

inline constexpr std::array<QualitySettings, 6> kQualityLevels{{
    {0.50f, 0, false, 250.0f, false},
    {0.65f, 0, false, 350.0f, false},
    {1.00f, 0, false, 500.0f, true},
    {1.00f, 0, true, 600.0f, true},
    {1.00f, 0, true, 800.0f, true},
    {1.00f, 0, true, 1000.0f, true},
}};

inline constexpr int kQualityLevelCount = static_cast<int>(kQualityLevels.size());

// The row for `level`, clamped into 0 .. kQualityLevelCount - 1.
constexpr const QualitySettings& quality_settings(int level) {
    return kQualityLevels[static_cast<std::size_t>(std::clamp(level, 0, kQualityLevelCount - 1))];
}

}  // namespace engine
