#pragma once
// Many meshes' vertices in world space in one vertex stream, drawn in as few
// calls as their textures allow.
//
// Why not instancing: software GL runs its whole vertex pipeline (fetch,
// shading, clipping, set-up) once per instance, so a city of 600 boxes costs
// 600 small trips through it however few calls it takes. Transforming on the
// CPU and handing the driver one long stream costs a few microseconds per
// mesh here and lets the driver work in large chunks.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/render/meshes.hpp"
#include "engine/math/math.hpp"

namespace render {

// One vertex as the batched mesh shaders read it (locations 0 to 4).
struct BatchVertex {
    engine::Vec3 position;  // world
    engine::Vec3 normal;    // world, not normalised (the fragment shader does)
    engine::Vec2 uv;        // texture coordinates with the material's tiling applied
    engine::Vec4 color;
    engine::Vec3 emissive;
};

// A run of indices in the batch: [first, first + count).
struct BatchRange {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Which triangles a view can see the front of. Faces turned away are left
// out of the batch (and their vertices with them) instead of being shaded
// and then culled by the driver: half of every box. Only for views that draw
// with back faces culled and need no shadow casters from the batch.
struct FaceCulling {
    bool on = false;
    bool orthographic = false;
    engine::Vec3 eye{0.0f};      // perspective: the camera's position, world
    engine::Vec3 forward{0.0f};  // orthographic: the direction it looks in, world
};

// Whether the triangle a, b, c (world space) shows its front to `view`.
bool faces_view(const FaceCulling& view, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c);
// The same for a flat face through `corner` whose front side is `normal`
// (cross(b - a, c - a) of a triangle of it).
bool faces_view(const FaceCulling& view, engine::Vec3 corner, engine::Vec3 normal);

// CPU side: filled per view, then uploaded at once. Testable without GL.
class MeshBatchData {
public:
    void clear();
    // Appends `mesh` placed by `model`, less the faces `culling` finds turned
    // away; returns its index range (empty when nothing faces the view).
    BatchRange add(const MeshData& mesh, const engine::Mat4& model, const glm::mat3& normal_matrix,
                   engine::Vec4 color, engine::Vec3 emissive, engine::Vec2 tiling,
                   const FaceCulling& culling = {});
    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

private:
    std::vector<BatchVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    // Scratch for add(): the mesh's positions in world space, and where each
    // of its vertices went in the batch (kUnused: not yet).
    std::vector<engine::Vec3> world_;
    std::vector<std::uint32_t> placed_;
};

// GPU side: one vertex array whose buffers are respecified on each upload
// (the driver keeps the old storage for draws still queued).
class MeshBatch {
public:
    MeshBatch() = default;
    ~MeshBatch();
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    void init();
    MeshBatchData& data() { return data_; }
    const MeshBatchData& data() const { return data_; }
    void upload();
    // `data`'s vertices alone, kept over many frames; its indices come per
    // view through upload_indices.
    void upload_vertices(const MeshBatchData& data);
    // Respecifies the index buffer alone, e.g. a frame's facing faces of
    // vertices uploaded once.
    void upload_indices(const std::vector<std::uint32_t>& indices);
    // Binds the batch's vertex array; the caller draws ranges with draw().
    void bind() const { glBindVertexArray(vao_); }
    static void draw(BatchRange r);
    // Several ranges in one call (for the shadow casters among the meshes).
    void draw_many(const std::vector<BatchRange>& ranges);

private:
    MeshBatchData data_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    bool desktop_gl_ = true;      // of the context current at init()
    bool multi_draw_es_ = false;  // an ES context with glMultiDrawElementsEXT
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
};

}  // namespace render
