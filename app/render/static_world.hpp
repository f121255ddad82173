#pragma once
// The meshes that stand still (see static_tracker.hpp), placed in world space
// once into a vertex buffer of their own, kept until the static set changes.
// Each view then only tests their kept bounds (one contiguous array, no walk
// through the scene's objects) and draws the ranges of those it shows; the
// driver culls their faces turned away, which the per-frame batch does on
// the CPU (mesh_batch.hpp).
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
    // Filled by build(): the bounding sphere in world space and the range.
    engine::Vec3 centre{0.0f};
    float radius = 0.0f;
    BatchRange range;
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
    // How many times build() has run (for tests and the benchmark).
    std::uint64_t builds() const { return builds_; }

private:
    std::vector<StaticItem> items_;
    MeshBatchData data_;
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
