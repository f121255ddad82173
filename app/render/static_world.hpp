#pragma once
// The meshes that stand still (see static_tracker.hpp), placed in world space
// once into a vertex buffer of their own, kept until the static set changes.
// Each view then only tests their kept bounds (one contiguous array, no walk
// through the scene's objects). Each mesh's flat faces are kept as facets
// (its coplanar triangles, a plane each): a view hands the driver the
// indices of the facets turned to it, in its own order, as one index stream
// of the frame (append_facing), instead of every face as ranges of the
// buffer: the driver neither shades the faces turned away nor pays per
// range.
//
// Within the buffer the meshes lie by texture, then by 64 m cell of the
// ground: neighbours in a view tend to be neighbours in the buffer, and
// their ranges merge into one.
#include <cstdint>
#include <vector>

#include "app/render/mesh_batch.hpp"
#include "app/render/meshes.hpp"
#include "engine/math/math.hpp"

namespace render {

struct StaticItem {
    const MeshData* mesh = nullptr;  // not owned: the renderer's primitive
    int primitive = 0;               // engine::Primitive, for the renderer's lookups
    engine::Mat4 model{1.0f};
    engine::Vec4 color{1.0f};
    engine::Vec3 emissive{0.0f};
    unsigned texture = 0;  // GL texture, 0: none
    engine::Vec2 tiling{1.0f};
    bool cast_shadows = true;
    bool closed = true;  // see the renderer's is_closed
    bool decorative = false;
    // Filled by build(): the bounding sphere in world space, the range of
    // its indices in the buffer and of its facets in facets().
    engine::Vec3 centre{0.0f};
    float radius = 0.0f;
    BatchRange range;
    std::uint32_t first_facet = 0, facet_count = 0;
};

// Triangles of one static mesh lying in one plane, one after another in the
// buffer's indices: [first, first + count).
struct Facet {
    engine::Vec3 corner{0.0f};  // a point of the plane, world space
    engine::Vec3 normal{0.0f};  // its front side, as faces_view takes it (not unit)
    std::uint32_t first = 0, count = 0;
};

// The CPU side, testable without GL.
class StaticWorldData {
public:
    static constexpr float kCell = 64.0f;  // metres

    // Orders `items`, places their vertices and fills their bounds and ranges.
    void build(std::vector<StaticItem> items);
    void clear();
    const std::vector<StaticItem>& items() const { return items_; }
    const MeshBatchData& vertices() const { return data_; }
    MeshBatchData& vertices() { return data_; }
    const std::vector<Facet>& facets() const { return facets_; }
    // Appends the indices of `item`'s facets that `view` sees the front of
    // (all of them when view.on is false) to `out`; returns their range
    // there.
    BatchRange append_facing(const StaticItem& item, const FaceCulling& view,
                             std::vector<std::uint32_t>& out) const;
    // How many times build() has run (for tests and the benchmark).
    std::uint64_t builds() const { return builds_; }

private:
    void add_facets(StaticItem& item);

    std::vector<StaticItem> items_;
    MeshBatchData data_;
    std::vector<Facet> facets_;
    std::uint64_t builds_ = 0;
};

// Ranges of the static buffer to draw, in drawing order; those that follow
// one another in the buffer are merged.
class StaticRanges {
public:
    void clear() { ranges_.clear(); }
    void add(BatchRange r) {
        if (r.count == 0) return;
        if (!ranges_.empty() && ranges_.back().first + ranges_.back().count == r.first)
            ranges_.back().count += r.count;
        else
            ranges_.push_back(r);
    }
    const std::vector<BatchRange>& ranges() const { return ranges_; }
    bool empty() const { return ranges_.empty(); }

private:
    std::vector<BatchRange> ranges_;
};

}  // namespace render
