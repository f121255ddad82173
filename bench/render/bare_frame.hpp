#pragma once
// The yardstick of the rendering figures: a minimal GL program drawing the
// triangles the renderer drew into the window (one call, a flat colour per
// vertex, no light, fog or sky) and the UI's rectangles (one more call,
// blended), on the same context and in the same run as the renderer, so
// that the machine's load moves both alike. Its vertices are uploaded once.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "app/render/gl_util.hpp"
#include "app/render/renderer.hpp"

namespace bench {

class BareFrame {
public:
    BareFrame() = default;
    ~BareFrame() {
        glDeleteBuffers(2, vbo_);
        glDeleteVertexArrays(2, vao_);
    }
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;

    bool init(const render::Renderer::DrawnGeometry& g, int width, int height, std::string& error) {
        constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";
        constexpr const char* kFragment = R"(
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";
        if (!program_.build("bare", kVertex, kFragment, error)) return false;
        width_ = width;
        height_ = height;
        view_proj_ = g.view_proj;
        struct V {
            engine::Vec3 p;
            engine::Vec4 c;
        };
        std::vector<V> scene, ui;
        for (std::size_t i = 0; i < g.corners.size(); ++i)
            scene.push_back({g.corners[i], g.colours[i]});
        // The UI in clip space: pixels from the bottom left to -1..1.
        const engine::Vec2 size(static_cast<float>(width), static_cast<float>(height));
        for (const render::PixelRect& r : g.ui_rects) {
            const engine::Vec2 a = r.min / size * 2.0f - 1.0f, b = r.max / size * 2.0f - 1.0f;
            const engine::Vec4 c(0.2f, 0.3f, 0.4f, 0.5f);
            for (engine::Vec2 p : {a, engine::Vec2(b.x, a.y), b, a, b, engine::Vec2(a.x, b.y)})
                ui.push_back({engine::Vec3(p, 0.0f), c});
        }
        scene_count_ = static_cast<GLsizei>(scene.size());
        ui_count_ = static_cast<GLsizei>(ui.size());
        glGenVertexArrays(2, vao_);
        glGenBuffers(2, vbo_);
        const std::vector<V>* lists[] = {&scene, &ui};
        for (int i = 0; i < 2; ++i) {
            glBindVertexArray(vao_[i]);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists[i]->size() * sizeof(V)),
                         lists[i]->data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                                  reinterpret_cast<const void*>(offsetof(V, c)));
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    }

    // One frame into the window's back buffer (the caller finishes and swaps).
    void draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glClearColor(0.5f, 0.6f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        program_.use();
        program_.set("u_view_proj", view_proj_);
        glBindVertexArray(vao_[0]);
        glDrawArrays(GL_TRIANGLES, 0, scene_count_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        program_.set("u_view_proj", engine::Mat4(1.0f));
        glBindVertexArray(vao_[1]);
        glDrawArrays(GL_TRIANGLES, 0, ui_count_);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    std::size_t triangles() const { return static_cast<std::size_t>(scene_count_ / 3); }
    std::size_t ui_quads() const { return static_cast<std::size_t>(ui_count_ / 6); }

private:
    render::Program program_;
    GLuint vao_[2] = {0, 0}, vbo_[2] = {0, 0};
    GLsizei scene_count_ = 0, ui_count_ = 0;
    int width_ = 0, height_ = 0;
    engine::Mat4 view_proj_{1.0f};
};

}  // namespace bench
