/*
 * Places the static meshes in world space, one after another in a single vertex and index buffer,
 * and notes which runs of their indices lie in one plane. A build computes each item's bounds,
 * sorts the items, then appends vertices and facets in that order, so the ranges in an item point
 * into data_ and facets_ as that build left them. append_facing then picks the facets a view sees
 * and only reads this state.
 */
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
    facets_.clear();
}

void StaticWorldData::build(std::vector<StaticItem> items) {
    ++builds_;
    for (StaticItem& it : items) {
        const MeshData& m = *it.mesh;
        it.centre = Vec3(it.model * Vec4((m.bounds_min + m.bounds_max) * 0.5f, 1.0f));
        // The longest model axis scales the sphere: a unit cube stretched by (2, 1, 1) gets 1.732
        // * 0.5 * 2 = 1.732.
        const float scale =
            std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])),
                      glm::length(Vec3(it.model[2]))});
        it.radius = glm::length(m.bounds_max - m.bounds_min) * 0.5f * scale;
    }
    // floor rather than a bare cast: centres at -1 m and 1 m fall in cells -1 and 0, where
    // truncation would put both in 0.
    auto key = [](const StaticItem& it) {
        return std::make_tuple(it.texture, it.decorative,
                               static_cast<int>(std::floor(it.centre.x / kCell)),
                               static_cast<int>(std::floor(it.centre.z / kCell)));
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const StaticItem& a, const StaticItem& b) { return key(a) < key(b); });
    data_.clear();
    facets_.clear();
    for (StaticItem& it : items) {
        it.range = data_.add(*it.mesh, it.model, glm::transpose(glm::inverse(glm::mat3(it.model))),
                             it.color, it.emissive, it.tiling);
        add_facets(it);
    }
    items_ = std::move(items);
}

void StaticWorldData::add_facets(StaticItem& item) {
    item.first_facet = static_cast<std::uint32_t>(facets_.size());
    const std::vector<BatchVertex>& v = data_.vertices();
    const std::vector<std::uint32_t>& idx = data_.indices();
    const std::size_t end = item.range.first + item.range.count;
    for (std::size_t t = item.range.first; t + 2 < end; t += 3) {
        const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        const float area2 = glm::length(n);
        if (!(area2 > 0.0f)) continue;  // no area: nothing to draw, from either side
        // The next triangle of the same plane joins the facet before it.
        if (facets_.size() > item.first_facet) {
            Facet& f = facets_.back();
            const Vec3 unit = f.normal / glm::length(f.normal);
            const float reach = std::max(glm::length(a - f.corner), 1.0f);
            // The triangle's indices must directly follow the facet's, so a skipped empty triangle
            // ends the run. Back-to-back faces fail the direction test (their dot is -1), parallel
            // ones the distance test, whose tolerance grows with reach: 1 mm at 100 m.
            if (f.first + f.count == t && glm::dot(unit, n / area2) > 1.0f - 1e-5f &&
                std::abs(glm::dot(unit, a - f.corner)) <= 1e-5f * reach &&
                std::abs(glm::dot(unit, b - f.corner)) <= 1e-5f * reach &&
                std::abs(glm::dot(unit, c - f.corner)) <= 1e-5f * reach) {
                f.count += 3;
                continue;
            }
        }
        facets_.push_back({a, n, static_cast<std::uint32_t>(t), 3});
    }
    item.facet_count = static_cast<std::uint32_t>(facets_.size()) - item.first_facet;
}

// The returned range counts positions in `out`, while the indices written still refer to data_'s
// vertices. `item` must come from the current build; with no facet in view the count is 0.
BatchRange StaticWorldData::append_facing(const StaticItem& item, const FaceCulling& view,
                                          std::vector<std::uint32_t>& out) const {
    const std::size_t first = out.size();
    const std::vector<std::uint32_t>& idx = data_.indices();
    for (std::uint32_t k = item.first_facet; k < item.first_facet + item.facet_count; ++k) {
        const Facet& f = facets_[k];
        if (view.on && !faces_view(view, f.corner, f.normal)) continue;
        out.insert(out.end(), idx.begin() + f.first, idx.begin() + f.first + f.count);
    }
    return {first, out.size() - first};
}

}  // namespace render
