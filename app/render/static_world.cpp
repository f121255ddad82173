#include "app/render/static_world.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace render {

using engine::Vec3;
using engine::Vec4;

void StaticWorldData::clear() {
    items_.clear();
    data_.clear();
}

void StaticWorldData::build(std::vector<StaticItem> items) {
    ++builds_;
    for (StaticItem& it : items) {
        const MeshData& m = *it.mesh;
        it.centre = Vec3(it.model * Vec4((m.bounds_min + m.bounds_max) * 0.5f, 1.0f));
        const float scale =
            std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])),
                      glm::length(Vec3(it.model[2]))});
        it.radius = glm::length(m.bounds_max - m.bounds_min) * 0.5f * scale;
    }
    auto key = [](const StaticItem& it) {
        return std::make_tuple(it.texture, it.decorative,
                               static_cast<int>(std::floor(it.centre.x / kCell)),
                               static_cast<int>(std::floor(it.centre.z / kCell)));
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const StaticItem& a, const StaticItem& b) { return key(a) < key(b); });
    data_.clear();
    for (StaticItem& it : items)
        it.range = data_.add(*it.mesh, it.model, glm::transpose(glm::inverse(glm::mat3(it.model))),
                             it.color, it.emissive, it.tiling);
    items_ = std::move(items);
}

}  // namespace render
