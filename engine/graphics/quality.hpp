#pragma once
// Rendering quality levels 0 (cheapest) to 5 (best). The platform's quality
// level picks a row; the renderer reads it each frame.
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
    {1.00f, 2, true, 800.0f, true},
    {1.00f, 4, true, 1000.0f, true},
}};

inline constexpr int kQualityLevelCount = static_cast<int>(kQualityLevels.size());

// The row for `level`, clamped into 0 .. kQualityLevelCount - 1.
constexpr const QualitySettings& quality_settings(int level) {
    return kQualityLevels[static_cast<std::size_t>(std::clamp(level, 0, kQualityLevelCount - 1))];
}

}  // namespace engine
