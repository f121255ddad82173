#pragma once
// Materials by name, loaded from a JSON file (assets/materials.json):
//
//   { "materials": {
//       "asphalt": { "color": [0.2, 0.2, 0.22] },
//       "water":   { "color": [0.1, 0.3, 0.5, 0.6], "transparent": true },
//       "glow_green": { "color": [0.2, 1, 0.4], "emissive": [0.2, 1, 0.4] },
//       "bricks":  { "color": [1, 1, 1], "texture": "bricks.png", "tiling": [4, 4] },
//       "sky_day": { "sky": { "top": [..], "horizon": [..], "bottom": [..] } }
//   } }
//
// Colours are linear RGB(A) in 0..1. "texture" names a PNG under the assets'
// textures/ folder. A material with "sky" is a sky gradient: top at the zenith,
// horizon at eye level, bottom below the horizon; "sun" (optional) adds a glow
// of that colour around the light's direction.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

struct SkyGradient {
    Vec3 top{0.25f, 0.45f, 0.85f};
    Vec3 horizon{0.75f, 0.85f, 0.95f};
    Vec3 bottom{0.35f, 0.35f, 0.38f};
    Vec3 sun{0.0f};  // zero: no sun glow
};

struct Material {
    std::string name;
    Vec4 color{1.0f};
    Vec3 emissive{0.0f};  // added after lighting, not fogged away fully
    std::string texture;  // empty: none
    Vec2 tiling{1.0f};
    bool transparent = false;  // blended, drawn after opaque meshes
    std::optional<SkyGradient> sky;
};

class MaterialLibrary {
public:
    // Adds the materials of one JSON text; `source` names it in errors. On a
    // bad entry returns false with `error` naming the source, material and
    // field, and adds nothing from that text.
    bool load_text(std::string_view text, std::string_view source, std::string& error);
    bool load_file(const std::filesystem::path& path, std::string& error);

    // Adds or replaces one material.
    void add(Material material);
    const Material* find(std::string_view name) const;
    std::size_t size() const { return materials_.size(); }
    std::vector<std::string> names() const;

private:
    std::unordered_map<std::string, Material> materials_;
};

}  // namespace engine
