#pragma once
// The renderer's effect passes, drawn after the scene's meshes:
// - particles of every active ParticleEffect as camera-facing soft discs,
//   blended far to near, hidden by what stands in front, fogged like meshes;
// - the rain streaks of the active camera's CameraRain as thin slanted lines
//   over the picture (under the UI).
// Both read the components and never change them. A GL 3.3 or ES 3.0 context must be
// current for the passes' whole life.
#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app/render/gl_util.hpp"
#include "engine/math/math.hpp"

namespace engine {
class CameraRain;
class ParticleEffect;
}  // namespace engine

namespace render {

// What the particle pass needs of the frame's view.
struct EffectView {
    engine::Mat4 view_proj{1.0f};
    engine::Vec3 camera_pos{0.0f};
    engine::Vec3 camera_right{1.0f, 0.0f, 0.0f};  // world axes of the screen's x and y
    engine::Vec3 camera_up{0.0f, 1.0f, 0.0f};
    float draw_distance = 1000.0f;  // metres; particles farther away are skipped
    bool fog = false;
    engine::Vec3 fog_color{0.0f};
    float fog_density = 0.0f;
};

class ParticlePass {
public:
    // Most particles drawn in one frame, nearest first when there are more.
    static constexpr std::size_t kMaxParticles = 8000;

    ParticlePass() = default;
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    bool init(std::string& error);
    // The live particles of the enabled ones of `effects` into the bound
    // framebuffer (depth test on, no depth writes). Returns how many were drawn.
    std::size_t draw(const std::vector<const engine::ParticleEffect*>& effects,
                     const EffectView& view);

private:
    struct Sprite {
        engine::Vec3 position;
        float size;
        engine::Vec4 colour;
    };
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Sprite> sprites_;
    std::vector<float> distances_;
    std::vector<std::size_t> order_;
    std::vector<Sprite> sorted_;
};

class RainPass {
public:
    RainPass() = default;
    ~RainPass();
    RainPass(const RainPass&) = delete;
    RainPass& operator=(const RainPass&) = delete;

    bool init(std::string& error);
    // The streaks of `rain` over the bound framebuffer of width x height
    // pixels (blended, no depth). Returns how many were drawn.
    std::size_t draw(const engine::CameraRain& rain, int width, int height);

private:
    struct Vertex {
        engine::Vec2 position;  // pixels
        float alpha;            // 1 at the streak's head, fading to its tail
    };
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
};

}  // namespace render
