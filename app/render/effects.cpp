/*
 * Rebuilds particle and rain geometry on the CPU for each draw, uploads it and renders it with one
 * small GL program per pass. Each pass needs a successful init before its first draw. Draw filters
 * its input into member vectors, whose capacity is reused from frame to frame, and returns 0
 * without touching GL state when nothing is left. Otherwise it leaves blending off and its vertex
 * array unbound, but keeps its own depth-test, culling and blend-function settings, so later
 * passes must set theirs.
 */
#include "app/render/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/anim/camera_effects.hpp"
#include "engine/anim/particle_effect.hpp"

namespace render {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// Instanced quads: each instance is one particle; the four corners come
// from gl_VertexID and open along the camera's right and up axes.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 i_position;
layout(location = 1) in float i_size;
layout(location = 2) in vec4 i_colour;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec3 v_world;
flat out vec4 v_colour;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 world = i_position + (u_right * c.x + u_up * c.y) * (i_size * 0.5);
    v_corner = c;
    v_world = world;
    v_colour = i_colour;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// A soft disc: full inside half the radius, fading to nothing at the edge.
constexpr const char* kParticleFragment = R"(
in vec2 v_corner;
in vec3 v_world;
flat in vec4 v_colour;
uniform vec3 u_camera_pos;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform float u_fog_density;
out vec4 frag_color;
void main() {
    float r2 = dot(v_corner, v_corner);
    if (r2 >= 1.0) discard;
    float a = v_colour.a * (1.0 - smoothstep(0.25, 1.0, r2));
    vec3 color = v_colour.rgb;
    if (u_fog != 0) {
        float d = length(v_world - u_camera_pos) * u_fog_density;
        color = mix(u_fog_color, color, clamp(exp(-d * d), 0.0, 1.0));
    }
    frag_color = vec4(color, a);
}
)";

// Pixels map to clip space: on a 1280-wide target x = 320 becomes 320 / 1280 * 2 - 1 = -0.5.
constexpr const char* kRainVertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, origin bottom left
layout(location = 1) in float a_alpha;
uniform vec2 u_screen;
out float v_alpha;
void main() {
    v_alpha = a_alpha;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kRainFragment = R"(
in float v_alpha;
uniform vec4 u_colour;
out vec4 frag_color;
void main() { frag_color = vec4(u_colour.rgb, u_colour.a * v_alpha); }
)";

}  // namespace

// GL ignores the name 0, so a pass whose init failed in the shader build has nothing to free here.
ParticlePass::~ParticlePass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

// The program is built first, so a failure returns before any buffer or vertex array exists. Each
// attribute pointer records the buffer bound at that moment, so vbo_ has to be bound before them;
// draw then needs only vao_.
bool ParticlePass::init(std::string& error) {
    if (!program_.build("particles", kParticleVertex, kParticleFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr GLsizei stride = sizeof(Sprite);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Sprite, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Sprite, size)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Sprite, colour)));
    // Attributes advance once per instance instead of once per vertex, so the four corners of a
    // quad share one Sprite.
    for (GLuint a = 0; a < 3; ++a)
        glVertexAttribDivisor(a, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

std::size_t ParticlePass::draw(const std::vector<const engine::ParticleEffect*>& effects,
                               const EffectView& view) {
    sprites_.clear();
    distances_.clear();
    for (const engine::ParticleEffect* effect : effects) {
        if (!effect->is_active_and_enabled()) continue;
        for (const engine::Particle& p : effect->particles()) {
            // The negated comparisons reject NaN as well as zero and negative values.
            if (!(p.size > 0.0f) || !(p.colour.a > 0.0f)) continue;
            const float d = glm::length(p.position - view.camera_pos);
            // The size is taken off the distance so a large particle is not dropped by its centre
            // alone: at 1002 m with size 4 and a limit of 1000, 998 passes.
            if (!(d - p.size <= view.draw_distance)) continue;  // also drops NaN positions
            sprites_.push_back({p.position, p.size, p.colour});
            distances_.push_back(d);
        }
    }
    if (sprites_.empty()) return 0;
    // Far to near, so each blends over what lies behind it; past the cap the
    // farthest go first.
    order_.resize(sprites_.size());
    // Indexes are sorted so that sprites_ and distances_ stay paired. Nearest comes first, which
    // lets the resize cut the farthest, and the reverse walk then emits far to near. Distances 5,
    // 2, 9 sort to indexes 1, 0, 2; a cap of two would keep 1, 0 and draw 0, then 1. NaN distances
    // were filtered out above, as they would break the ordering std::sort relies on.
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return distances_[a] < distances_[b]; });
    if (order_.size() > kMaxParticles) order_.resize(kMaxParticles);
    sorted_.clear();
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        sorted_.push_back(sprites_[*it]);

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Respecifying the whole store each frame lets the driver hand out fresh memory instead of
    // waiting for a draw still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sorted_.size() * sizeof(Sprite)),
                 sorted_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Particles are tested against the depth of the scene but leave none of their own, or a near
    // disc's transparent rim would hide discs drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    program_.set("u_view_proj", view.view_proj);
    program_.set("u_right", view.camera_right);
    program_.set("u_up", view.camera_up);
    program_.set("u_camera_pos", view.camera_pos);
    program_.set("u_fog", view.fog ? 1 : 0);
    program_.set("u_fog_color", view.fog_color);
    program_.set("u_fog_density", view.fog_density);
    glBindVertexArray(vao_);
    // No attribute is per vertex: vertex ids 0 to 3 become the corners (-1,-1), (1,-1), (-1,1),
    // (1,1), which is strip order.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(sorted_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth clears obey this mask too, so leaving it off would stop the next clear from working.
    glDepthMask(GL_TRUE);
    return sorted_.size();
}

RainPass::~RainPass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

bool RainPass::init(std::string& error) {
    if (!program_.build("rain", kRainVertex, kRainFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, alpha)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Streak positions are fractions of the picture. Speed and length scale with its height and wind
// with its width, so the slant is worked out in pixels, after scaling.
std::size_t RainPass::draw(const engine::CameraRain& rain, int width, int height) {
    // The half width is 1.5 at 1440 rows; from 480 rows down the floor of 0.5 holds and a streak
    // stays one pixel wide.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Streaks keep a width of about 1.5 pixels at 720 rows.
    const float half_width = std::max(0.5f, 0.75f * h / 720.0f);
    vertices_.clear();
    for (const engine::RainStreak& s : rain.streaks()) {
        // The streak's head is at `position`; its tail trails back along the
        // way it falls (down, drifting with the wind).
        const Vec2 velocity(rain.wind * w, -s.speed * h);
        const float speed = glm::length(velocity);
        // A zero speed would divide by zero in the next step.
        if (!(speed > 0.0f) || !(s.length > 0.0f)) continue;
        const Vec2 dir = velocity / speed;
        const Vec2 head(s.position.x * w, s.position.y * h);
        // Without wind dir is (0, -1), so a length of 0.05 at 720 rows puts the tail 36 pixels
        // above the head.
        const Vec2 tail = head - dir * (s.length * h);
        const Vec2 side = Vec2(-dir.y, dir.x) * half_width;
        const Vertex a{head - side, 1.0f}, b{head + side, 1.0f};
        const Vertex c{tail - side, 0.0f}, d{tail + side, 0.0f};
        // Two triangles share the edge b to c; alpha runs from 1 at the head pair to 0 at the tail
        // pair.
        vertices_.insert(vertices_.end(), {a, b, c, b, d, c});
    }
    if (vertices_.empty()) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so an opaque target stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    program_.set("u_screen", Vec2(w, h));
    program_.set("u_colour", rain.colour);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Six vertices make one streak, so skipped streaks are not counted.
    return vertices_.size() / 6;
}

}  // namespace render
