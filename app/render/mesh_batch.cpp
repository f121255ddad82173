/*
 * Gathers many placed meshes into one vertex list and one index list in world space, so that they
 * can be drawn from shared buffers. MeshBatchData does the work on the CPU: each add transforms a
 * mesh, drops triangles facing away if asked, and returns the range of indices it appended.
 * MeshBatch owns the GL objects: init comes first, then an upload, then draws of those ranges. The
 * uploads that fill the index buffer leave the vertex array bound, and the draws rely on that
 * binding.
 */
#include "app/render/mesh_batch.hpp"

namespace render {

using engine::Vec3;
using engine::Vec4;

// Ranges returned by earlier adds mean nothing after this. The scratch lists need no clearing, as
// add resets them itself.
void MeshBatchData::clear() {
    vertices_.clear();
    indices_.clear();
}

namespace {
// Marks a mesh vertex that the current add has not copied yet.
constexpr std::uint32_t kUnused = ~0u;
}  // namespace

// Whether the triangle a, b, c shows its front to the view. Front faces run
// counter-clockwise on screen (see meshes.hpp), which in world space makes
// cross(b - a, c - a) point away from the eye. In perspective, faces seen
// edge-on within rounding are kept (the driver's own culling settles them);
// in an orthographic view they cover nothing at all (a map looking straight
// down sees every wall edge-on) and are left out.
bool faces_view(const FaceCulling& view, Vec3 a, Vec3 b, Vec3 c) {
    return faces_view(view, a, glm::cross(b - a, c - a));
}

bool faces_view(const FaceCulling& view, Vec3 corner, Vec3 normal) {
    // Parallel view rays all run along forward, so the corner's position matters only in
    // perspective.
    const Vec3 to_face = view.orthographic ? view.forward : corner - view.eye;
    const float facing = glm::dot(normal, to_face);
    // The clear cases need no rounding (nor its two square roots).
    if (view.orthographic ? facing <= 0.0f : facing >= 0.0f) return !view.orthographic;
    // Scaled by both lengths, so the tolerance is a sine of about 0.0001 whatever the triangle's
    // size or distance, and the normal need not be of unit length.
    const float rounding = 1e-4f * glm::length(normal) * glm::length(to_face);
    return view.orthographic ? facing > rounding : facing >= -rounding;
}

// Vertices are copied on first use by a kept triangle, so culled faces leave none behind. With 10
// vertices in the batch, a quad indexed 0 1 2, 0 2 3 appends 10 11 12, 10 12 13 and four vertices.
// If every triangle is culled, the range has count 0.
BatchRange MeshBatchData::add(const MeshData& mesh, const engine::Mat4& model,
                              const glm::mat3& normal_matrix, Vec4 color, Vec3 emissive,
                              engine::Vec2 tiling, const FaceCulling& culling) {
    const std::size_t first = indices_.size();
    world_.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        world_[i] = Vec3(model * Vec4(mesh.vertices[i].position, 1.0f));
    placed_.assign(mesh.vertices.size(), kUnused);
    auto place = [&](std::uint32_t i) {
        if (placed_[i] == kUnused) {
            placed_[i] = static_cast<std::uint32_t>(vertices_.size());
            const Vertex& v = mesh.vertices[i];
            vertices_.push_back(
                {world_[i], normal_matrix * v.normal, v.uv * tiling, color, emissive});
        }
        indices_.push_back(placed_[i]);
    };
    // Written as t + 2 so that an empty list cannot wrap below zero; one or two leftover indices
    // are ignored.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (culling.on && !faces_view(culling, world_[a], world_[b], world_[c])) continue;
        place(a);
        place(b);
        place(c);
    }
    return {first, indices_.size() - first};
}

MeshBatch::~MeshBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void MeshBatch::init() {
    desktop_gl_ = epoxy_is_desktop_gl();
    multi_draw_es_ = !desktop_gl_ && epoxy_has_gl_extension("GL_EXT_multi_draw_arrays");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    constexpr GLsizei stride = sizeof(BatchVertex);
    auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(BatchVertex, position));
    attribute(1, 3, offsetof(BatchVertex, normal));
    attribute(2, 2, offsetof(BatchVertex, uv));
    attribute(3, 4, offsetof(BatchVertex, color));
    attribute(4, 3, offsetof(BatchVertex, emissive));
    // The vertex array goes first: it records the index buffer binding, which must stay in it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshBatch::upload() {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data_.vertices().size() * sizeof(BatchVertex)),
                 data_.vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data_.indices().size() * sizeof(std::uint32_t)),
                 data_.indices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshBatch::upload_vertices(const MeshBatchData& data) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices().size() * sizeof(BatchVertex)),
                 data.vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Replaces the indices alone, so vertices from upload_vertices can stay while the visible ranges
// change.
void MeshBatch::upload_indices(const std::vector<std::uint32_t>& indices) {
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
}

// GL wants a byte offset: first = 6 becomes 24.
void MeshBatch::draw(BatchRange r) {
    if (r.count == 0) return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(r.first * sizeof(std::uint32_t)));
}

// Counts and offsets stay parallel, with empty ranges left out of both.
void MeshBatch::draw_many(const std::vector<BatchRange>& ranges) {
    counts_.clear();
    offsets_.clear();
    for (const BatchRange& r : ranges) {
        if (r.count == 0) continue;
        counts_.push_back(static_cast<GLsizei>(r.count));
        offsets_.push_back(reinterpret_cast<const void*>(r.first * sizeof(std::uint32_t)));
    }
    if (counts_.empty()) return;
    const auto n = static_cast<GLsizei>(counts_.size());
    if (desktop_gl_) {
        glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(), n);
    } else if (multi_draw_es_) {
        glMultiDrawElementsEXT(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(), n);
    } else {
        // OpenGL ES 3.0 itself draws one range a call.
        for (GLsizei i = 0; i < n; ++i)
            glDrawElements(GL_TRIANGLES, counts_[static_cast<std::size_t>(i)], GL_UNSIGNED_INT,
                           offsets_[static_cast<std::size_t>(i)]);
    }
}

}  // namespace render
