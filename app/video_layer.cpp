/*
 * Draws the video player's current frame on the default framebuffer as one textured quad, with
 * black around it. The constructor builds the shader and quad once and registers the layer with
 * the engine, which then calls render. Each render clears the screen, uploads the picture if its
 * time has changed, and scales the quad to keep the picture's shape. A GL context must be current
 * from construction to destruction.
 */
#include "app/video_layer.hpp"

#include <algorithm>

#include "app/render/gl_util.hpp"
#include "engine/core/log.hpp"

namespace app {

namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 corner;
uniform vec2 scale;
out vec2 uv;
void main() {
    // Frame rows come top first: the top of the quad samples row 0.
    uv = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5);
    gl_Position = vec4(corner * scale, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D frame;
out vec4 color;
void main() { color = vec4(texture(frame, uv).rgb, 1.0); }
)";
}  // namespace

// Owns the GL objects, so the header needs no GL types. Names still at 0 were not created and are
// skipped on destruction.
struct VideoLayer::Gl {
    render::Program program;
    GLuint vao = 0, vbo = 0, texture = 0;
    int tex_w = 0, tex_h = 0;
    // Starts below any real frame time, so that the first frame is uploaded.
    double frame_time = -1.0;
    bool ok = false;
    ~Gl() {
        if (texture) glDeleteTextures(1, &texture);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

// A failed shader build is only logged: ok stays false and render draws nothing. The layer
// registers either way, which keeps the destructor's remove_system matched.
VideoLayer::VideoLayer(engine::Engine& engine, engine::VideoPlayer& player)
    : engine_(engine), player_(player), gl_(std::make_unique<Gl>()) {
    std::string error;
    if (!gl_->program.build("video", kVertex, kFragment, error)) {
        engine::log_line("The logo video cannot be shown: " + error);
    } else {
        // Triangle strip order: bottom left, bottom right, top left, top right, in clip space.
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &gl_->vao);
        glGenBuffers(1, &gl_->vbo);
        glBindVertexArray(gl_->vao);
        glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        gl_->ok = true;
    }
    engine_.add_system(*this);
}

VideoLayer::~VideoLayer() {
    engine_.remove_system(*this);
}

void VideoLayer::render() {
    const engine::VideoFrame* frame = player_.current_frame();
    if (!gl_->ok || !player_.is_playing()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The screen is already cleared here, so a video that plays but has no picture yet shows
    // black.
    if (!frame || frame->width <= 0 || frame->height <= 0) return;
    if (!gl_->texture) glGenTextures(1, &gl_->texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl_->texture);
    if (frame->time != gl_->frame_time) {
        // A new frame of the video: upload it (the texture is resized with the video).
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage is allocated only when the size changes; frames of the same size overwrite it in
        // place.
        if (gl_->tex_w != frame->width || gl_->tex_h != frame->height) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame->width, frame->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, frame->rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl_->tex_w = frame->width;
            gl_->tex_h = frame->height;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->width, frame->height, GL_RGBA,
                            GL_UNSIGNED_BYTE, frame->rgba.data());
        }
        gl_->frame_time = frame->time;
    }
    // Letterboxed: the whole picture shows at its own aspect ratio.
    const float screen_aspect =
        static_cast<float>(width_) / static_cast<float>(std::max(1, height_));
    // For a 640x480 video on a 1280x720 screen the aspects are 1.33 and 1.78, so the scale is
    // (0.75, 1) and the bars stand left and right.
    const float video_aspect = static_cast<float>(frame->width) / static_cast<float>(frame->height);
    const engine::Vec2 scale = video_aspect > screen_aspect
                                   ? engine::Vec2(1.0f, screen_aspect / video_aspect)
                                   : engine::Vec2(video_aspect / screen_aspect, 1.0f);
    gl_->program.use();
    gl_->program.set("scale", scale);
    gl_->program.set("frame", 0);
    glBindVertexArray(gl_->vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

}  // namespace app
