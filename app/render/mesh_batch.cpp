#include "app/render/mesh_batch.hpp"

namespace render {

using engine::Vec3;
using engine::Vec4;

void MeshBatchData::clear() {
    vertices_.clear();
    indices_.clear();
}

BatchRange MeshBatchData::add(const MeshData& mesh, const engine::Mat4& model,
                              const glm::mat3& normal_matrix, Vec4 color, Vec3 emissive,
                              engine::Vec2 tiling) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const BatchRange range{indices_.size(), mesh.indices.size()};
    for (const Vertex& v : mesh.vertices)
        vertices_.push_back({Vec3(model * Vec4(v.position, 1.0f)), normal_matrix * v.normal,
                             v.uv * tiling, color, emissive});
    for (std::uint32_t i : mesh.indices)
        indices_.push_back(base + i);
    return range;
}

MeshBatch::~MeshBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void MeshBatch::init() {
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

void MeshBatch::draw(BatchRange r) {
    if (r.count == 0) return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(r.first * sizeof(std::uint32_t)));
}

void MeshBatch::draw_many(const std::vector<BatchRange>& ranges) {
    counts_.clear();
    offsets_.clear();
    for (const BatchRange& r : ranges) {
        if (r.count == 0) continue;
        counts_.push_back(static_cast<GLsizei>(r.count));
        offsets_.push_back(reinterpret_cast<const void*>(r.first * sizeof(std::uint32_t)));
    }
    if (counts_.empty()) return;
    glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(),
                        static_cast<GLsizei>(counts_.size()));
}

}  // namespace render
