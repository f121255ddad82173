// Pictures from the renderer through SDL's offscreen video driver (Mesa's
// software GL). The checks read coarse properties of the picture (where the
// sky, the ground and coloured boxes are), never exact pixels.
#include <epoxy/gl.h>

#include <gtest/gtest.h>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/render/display_settings.hpp"
#include "app/render/image_io.hpp"
#include "app/render/renderer.hpp"
#include "app/window/window.hpp"
#include "engine/anim/camera_effects.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/anim/particle_effect.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/app/render/test_context.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;
using engine::Vec4;

constexpr int kW = 320;
constexpr int kH = 180;

struct RenderScene : testing_support::EngineFixture {
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;
    engine::MaterialLibrary materials;
    std::string skip_reason;

    // `gles`: the context to ask for; by default the run's (see test_context.hpp).
    explicit RenderScene(std::filesystem::path assets = std::filesystem::path(ROADWING_SOURCE_DIR) /
                                                        "assets",
                         bool gles = testing_support::gles_run()) {
        engine::register_graphics_components(eng.registry());
        std::string error;
        if (!materials.load_file(
                std::filesystem::path(ROADWING_SOURCE_DIR) / "assets" / "materials.json", error))
            ADD_FAILURE() << error;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window::WindowOptions wo;
        wo.width = kW;
        wo.height = kH;
        wo.hidden = true;
        wo.vsync = 0;
        wo.gles = gles;
        win = window::Window::open(wo, error);
        if (!win) {
            skip_reason = "no GL context from the offscreen driver: " + error;
            return;
        }
        render::RendererOptions ro;
        ro.materials = &materials;
        ro.width = kW;
        ro.height = kH;
        ro.assets_dir = assets;
        renderer = render::Renderer::create(eng, ro, error);
        if (!renderer) ADD_FAILURE() << "renderer: " << error;
    }

    engine::GameObject& box(const char* name, Vec3 pos, Vec3 scale, Vec4 color,
                            const char* material = "") {
        auto& o = eng.create_object(name);
        o.transform().set_position(pos);
        o.transform().set_local_scale(scale);
        auto& mr = o.add_component<engine::MeshRenderer>();
        mr.shape = "box";
        mr.color = color;
        mr.material.name = material;
        return o;
    }

    // Ground, a camera looking along +Z a little downwards, the sun, the sky.
    engine::Camera& build_street() {
        auto& ground = eng.create_object("Ground");
        ground.transform().set_local_scale(Vec3(40.0f, 1.0f, 40.0f));
        auto& g = ground.add_component<engine::MeshRenderer>();
        g.shape = "plane";
        g.material.name = "grass";
        auto& cam_obj = eng.create_object("Camera");
        cam_obj.transform().set_position(Vec3(0.0f, 4.0f, -20.0f));
        cam_obj.transform().set_euler_angles(Vec3(8.0f, 0.0f, 0.0f));
        auto& cam = cam_obj.add_component<engine::Camera>();
        auto& sun = eng.create_object("Sun");
        sun.transform().set_euler_angles(Vec3(50.0f, 30.0f, 0.0f));
        sun.add_component<engine::Light>();
        auto& env = eng.create_object("Environment").add_component<engine::RenderSettings>();
        env.sky.name = "sky_day";
        env.fog_density = 0.002f;
        return cam;
    }
};

#define REQUIRE_GL(s)                                  \
    do {                                               \
        if (!(s).win) GTEST_SKIP() << (s).skip_reason; \
        ASSERT_NE((s).renderer, nullptr);              \
    } while (0)

Vec4 mean(const render::RgbaImage& img, int x0, int y0, int x1, int y1) {
    Vec4 sum(0.0f);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += img.at(x, y);
    return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

// Pixels in the region whose colour is dominated by `channel` (0 r, 1 g, 2 b).
int dominated(const render::RgbaImage& img, int channel, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec4 c = img.at(x, y);
            const float v = c[channel];
            if (v > 0.25f && v > 1.6f * c[(channel + 1) % 3] && v > 1.6f * c[(channel + 2) % 3])
                ++n;
        }
    }
    return n;
}

// Fog thickens with each pixel's own distance from the eye, not its depth
// along the view: a flat wall square to the camera is fogged more in the
// corners of the picture, which see it farther away, than in the middle.
// Unlit (ambient white, no sun), a red wall in blue fog shows the fog's
// share directly: red = exp(-(density * distance)^2).
TEST(Renderer, FogFollowsEachPixelsDistanceFromTheEye) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam_obj = s.eng.create_object("Camera");
    auto& cam = cam_obj.add_component<engine::Camera>();
    cam.clear_with_sky = false;
    auto& env = s.eng.create_object("Environment").add_component<engine::RenderSettings>();
    env.ambient_color = Vec3(1.0f);
    env.fog_color = Vec3(0.0f, 0.0f, 1.0f);
    constexpr float kDensity = 0.008f;
    env.fog_density = kDensity;
    constexpr float kWallFront = 99.5f;  // the box's face towards the camera
    s.box("Wall", Vec3(0.0f, 0.0f, kWallFront + 0.5f), Vec3(600.0f, 400.0f, 1.0f),
          Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (int level : {0, 5}) {
        SCOPED_TRACE("quality level " + std::to_string(level));
        s.renderer->set_quality_level(level);
        s.step();
        const render::RgbaImage img = s.renderer->read_pixels();
        ASSERT_EQ(img.width, kW);
        for (const auto& [x, y] : {std::pair{kW / 2, kH / 2}, std::pair{1, 1},
                                   std::pair{kW - 2, kH - 2}, std::pair{kW / 2, 1}}) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const engine::Ray ray = engine::screen_to_world_ray(
                cam, Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f),
                Vec2(static_cast<float>(kW), static_cast<float>(kH)));
            const float distance = kWallFront / ray.direction.z;
            const float kept = std::exp(-(kDensity * distance) * (kDensity * distance));
            const Vec4 c = img.at(x, y);
            EXPECT_NEAR(c.r, kept, 3.0f / 255.0f);
            EXPECT_NEAR(c.b, 1.0f - kept, 3.0f / 255.0f);
        }
        // The corners really are fogged more than the middle (by distance,
        // 1.5 times as far at this field of view).
        EXPECT_LT(img.at(1, 1).r + 0.2f, img.at(kW / 2, kH / 2).r);
    }
}

TEST(Renderer, StreetSceneShowsSkyAboveGroundBelowAndBoxesOnTheirSides) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    // Red on the right (+X), blue on the left: a mirrored conversion swaps them.
    s.box("Right", Vec3(6.0f, 1.5f, 5.0f), Vec3(3.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    s.box("Left", Vec3(-6.0f, 1.5f, 5.0f), Vec3(3.0f), Vec4(0.05f, 0.1f, 0.9f, 1.0f));
    engine::LogCapture log;
    // Every way the picture is made: scaled, drawn straight into the output,
    // and multisampled; an anti-aliasing override at a scaled level too.
    struct Way {
        int level;
        int samples;
    };
    for (const Way way : {Way{5, 4}, Way{0, -1}, Way{3, -1}, Way{4, 2}, Way{1, 4}}) {
        SCOPED_TRACE("quality level " + std::to_string(way.level) + " samples " +
                     std::to_string(way.samples));
        s.renderer->set_quality_level(way.level);
        s.renderer->set_anti_aliasing(way.samples);
        s.step();
        // A look at the picture when wanted: ROADWING_RENDER_SHOTS=<folder>.
        if (const char* dir = std::getenv("ROADWING_RENDER_SHOTS")) {
            std::string error;
            EXPECT_TRUE(
                s.renderer->save_screenshot(std::filesystem::path(dir) / "street.png", error))
                << error;
        }
        const render::RgbaImage img = s.renderer->read_pixels();
        ASSERT_EQ(img.width, kW);
        ASSERT_EQ(img.height, kH);
        EXPECT_TRUE(s.renderer->stats().had_camera);
        EXPECT_GE(s.renderer->stats().meshes_drawn, 3);
        // Every state the frame uses is valid: the driver reports nothing.
        EXPECT_FALSE(log.contains("OpenGL reported error"));

        // Not one colour.
        int differing = 0;
        const Vec4 first = img.at(0, 0);
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3)
                if (glm::length(img.at(x, y) - first) > 0.1f) ++differing;
        EXPECT_GT(differing, 500);

        const Vec4 top = mean(img, 0, 0, kW, kH / 10);
        EXPECT_GT(top.b, top.r + 0.1f) << "sky rows should be blue";
        EXPECT_GT(top.b, 0.4f);
        const Vec4 bottom = mean(img, 0, kH - kH / 10, kW, kH);
        EXPECT_GT(bottom.g, bottom.r) << "ground rows should be green";
        EXPECT_GT(bottom.g, bottom.b);

        EXPECT_GT(dominated(img, 0, kW / 2, 0, kW, kH), 200);
        EXPECT_LT(dominated(img, 0, 0, 0, kW / 2, kH), 10);
        EXPECT_GT(dominated(img, 2, 0, kH / 4, kW / 2, kH), 200);
        EXPECT_LT(dominated(img, 2, kW / 2, kH / 4, kW, kH), 10);
    }
}

// The meshes standing still are drawn from a buffer placed once; the picture
// follows them all the same when one moves, goes, or a new one comes, and a
// mesh moving every frame never joins that buffer.
TEST(Renderer, StaticMeshesShowWhereTheyAreNowWhenTheyMoveGoOrCome) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    auto& red = s.box("Red", Vec3(6.0f, 1.5f, 5.0f), Vec3(3.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    auto& blue = s.box("Blue", Vec3(-6.0f, 1.5f, 5.0f), Vec3(3.0f), Vec4(0.05f, 0.1f, 0.9f, 1.0f));
    const float blue_z[] = {4.0f, 5.0f};
    int frames = 0;
    // One frame, with the blue box driving to and fro: it moves every frame.
    auto frame = [&] {
        blue.transform().set_position(Vec3(-6.0f, 1.5f, blue_z[frames++ % 2]));
        s.step();
        return s.renderer->read_pixels();
    };
    auto red_left_right = [](const render::RgbaImage& img) {
        return std::pair(dominated(img, 0, 0, 0, kW / 2, kH), dominated(img, 0, kW / 2, 0, kW, kH));
    };
    frame();
    const render::RgbaImage settled = frame();
    // The ground and the red box; the blue one streams.
    EXPECT_EQ(s.renderer->static_mesh_count(), 2u);
    const std::uint64_t builds = s.renderer->static_builds();
    EXPECT_GT(red_left_right(settled).second, 200);
    EXPECT_GT(dominated(settled, 2, 0, kH / 4, kW / 2, kH), 200);
    frame();
    EXPECT_EQ(s.renderer->static_builds(), builds) << "nothing static changed";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool red_left, red_right;
    };
    const Step steps[] = {
        {"the red box moved to the left",
         [&] { red.transform().set_position(Vec3(-1.5f, 1.5f, 5.0f)); }, true, false},
        {"a new red box on the right",
         [&] { s.box("Red2", Vec3(6.0f, 1.5f, 5.0f), Vec3(3.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f)); },
         true, true},
        {"the moved red box destroyed", [&] { s.eng.destroy(red); }, false, true},
    };
    for (const Step& st : steps) {
        st.change();
        // Shown the frame it changes and the frames after, once baked again.
        for (int i = 0; i < 3; ++i) {
            const auto [left, right] = red_left_right(frame());
            EXPECT_EQ(left > 100, st.red_left) << st.what << ", frame " << i << ": " << left;
            EXPECT_EQ(right > 100, st.red_right) << st.what << ", frame " << i << ": " << right;
        }
    }
    EXPECT_GT(s.renderer->static_builds(), builds);
    // The ground and the new red box; the moved one streams until it goes.
    EXPECT_EQ(s.renderer->static_mesh_count(), 2u);
}

// The sky is all that covers the pixels nothing stands in (the colour is not
// cleared first): a box gone from one frame to the next leaves no trace.
TEST(Renderer, WhereNothingStandsTheSkyReplacesTheLastFramesPicture) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    auto& wall = s.box("Wall", Vec3(0.0f, 10.0f, 0.0f), Vec3(60.0f, 30.0f, 1.0f),
                       Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    for (int level : {2, 5}) {
        SCOPED_TRACE("quality level " + std::to_string(level));
        s.renderer->set_quality_level(level);
        wall.set_active(true);
        s.step();
        EXPECT_GT(dominated(s.renderer->read_pixels(), 0, 0, 0, kW, kH / 2), kW * kH / 4);
        wall.set_active(false);
        s.step();
        EXPECT_EQ(dominated(s.renderer->read_pixels(), 0, 0, 0, kW, kH), 0);
    }
}

TEST(Renderer, LightSideOfABoxIsBrighterThanItsShadedSide) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    // The sun travels along +X (and down). A box turned 45 degrees shows the
    // camera two faces: on the left one facing -X (towards the sun), on the
    // right one facing +X (away from it).
    auto* cam = engine::find_active_camera(s.eng);
    cam->transform().set_position(Vec3(0.0f, 2.0f, -12.0f));
    cam->transform().set_euler_angles(Vec3(0.0f, 0.0f, 0.0f));
    s.eng.find("Sun")->transform().set_euler_angles(Vec3(30.0f, 90.0f, 0.0f));
    auto& b = s.box("White", Vec3(0.0f, 2.0f, 0.0f), Vec3(4.0f), Vec4(1.0f));
    b.transform().set_euler_angles(Vec3(0.0f, 45.0f, 0.0f));
    s.step();
    const auto img = s.renderer->read_pixels();
    const Vec4 left = mean(img, kW / 2 - 30, kH / 2 - 10, kW / 2 - 10, kH / 2 + 10);
    const Vec4 right = mean(img, kW / 2 + 10, kH / 2 - 10, kW / 2 + 30, kH / 2 + 10);
    EXPECT_GT(left.r, right.r + 0.15f) << "left " << left.r << " right " << right.r;
}

// A closed box casts through its faces turned to the sun; an open shape
// (a plane, a quad) casts from either side, even one whose only face is
// turned away from the sun.
struct ShadowCaster {
    const char* shape;
    Vec3 scale;  // 2 m across (a plane is 10 m)
    Vec3 euler;  // degrees
};

class CasterShadows : public testing::TestWithParam<ShadowCaster> {};

TEST_P(CasterShadows, DarkenTheGroundUnderThemOnlyAtLevelsWithShadows) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam = s.build_street();
    cam.transform().set_position(Vec3(0.0f, 6.0f, -12.0f));
    cam.transform().set_euler_angles(Vec3(20.0f, 0.0f, 0.0f));
    s.eng.find("Sun")->transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));  // straight down
    auto& caster = s.box("Caster", Vec3(0.0f, 3.0f, 0.0f), Vec3(2.0f), Vec4(1.0f));
    caster.get_component<engine::MeshRenderer>()->shape = GetParam().shape;
    caster.transform().set_local_scale(GetParam().scale);
    caster.transform().set_euler_angles(GetParam().euler);
    // Where the ground right under the crate lands on screen.
    const auto pose =
        engine::trs(cam.transform().position(), cam.transform().rotation(), Vec3(1.0f));
    const engine::Mat4 vp =
        glm::perspective(glm::radians(cam.field_of_view), static_cast<float>(kW) / kH,
                         cam.near_clip, cam.far_clip) *
        render::gl_view_matrix(pose);
    const Vec4 clip = vp * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kW);
    const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kH);  // rows top first
    ASSERT_GT(py, 5);
    ASSERT_LT(py, kH - 5);
    auto ground_under = [&](int level) {
        s.renderer->set_quality_level(level);
        s.step();
        return mean(s.renderer->read_pixels(), px - 4, py - 2, px + 4, py + 2);
    };
    const Vec4 lit = ground_under(2);       // no shadows at level 2
    const Vec4 shadowed = ground_under(5);  // shadows at level 5
    EXPECT_LT(shadowed.g, lit.g * 0.8f) << "lit " << lit.g << " shadowed " << shadowed.g;
    EXPECT_GT(shadowed.g, 0.05f) << "ambient light still reaches the shade";
}

INSTANTIATE_TEST_SUITE_P(Renderer, CasterShadows,
                         testing::Values(ShadowCaster{"box", Vec3(2.0f), Vec3(0.0f)},
                                         ShadowCaster{"dome", Vec3(2.0f), Vec3(0.0f)},
                                         ShadowCaster{"plane", Vec3(0.2f, 1.0f, 0.2f), Vec3(0.0f)},
                                         // Upside down: its only face looks at the ground.
                                         ShadowCaster{"plane", Vec3(0.2f, 1.0f, 0.2f),
                                                      Vec3(180.0f, 0.0f, 0.0f)}));

TEST(Renderer, FarMeshesBeyondTheDrawDistanceOfTheQualityLevelAreSkipped) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam = s.build_street();
    cam.far_clip = 2000.0f;
    s.box("Near", Vec3(0.0f, 1.0f, 10.0f), Vec3(2.0f), Vec4(1.0f));
    s.box("Far", Vec3(0.0f, 10.0f, 700.0f), Vec3(20.0f), Vec4(1.0f));
    s.renderer->set_quality_level(0);
    s.step();
    const int culled_low = s.renderer->stats().meshes_culled;
    const int drawn_low = s.renderer->stats().meshes_drawn;
    s.renderer->set_quality_level(5);
    s.step();
    EXPECT_EQ(s.renderer->stats().meshes_drawn, drawn_low + 1);
    EXPECT_EQ(s.renderer->stats().meshes_culled, culled_low - 1);
    // The output keeps its size whatever the render scale.
    EXPECT_EQ(s.renderer->read_pixels().width, kW);
}

// Pixels where a channel differs by more than `tolerance` levels.
int differing_pixels(const render::RgbaImage& a, const render::RgbaImage& b, int tolerance = 0) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST(Renderer, MeshesHiddenBehindALargeBoxAreLeftOutWithoutChangingThePicture) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    s.box("Wall", Vec3(0.0f, 6.0f, 0.0f), Vec3(20.0f, 12.0f, 1.0f), Vec4(0.7f, 0.7f, 0.7f, 1.0f));
    const Vec4 red(0.9f, 0.05f, 0.05f, 1.0f);
    s.box("Behind", Vec3(0.0f, 2.0f, 15.0f), Vec3(2.0f), red);
    s.box("Glass behind", Vec3(-3.0f, 2.0f, 12.0f), Vec3(2.0f), Vec4(0.1f, 0.1f, 0.9f, 0.5f));
    s.box("Past its end", Vec3(25.0f, 2.0f, 15.0f), Vec3(2.0f), red);
    s.renderer->set_quality_level(2);
    s.step();
    // The red box behind; the glass is drawn all the same (see-through meshes
    // are never left out).
    EXPECT_EQ(s.renderer->stats().meshes_occluded, 1);
    const render::RgbaImage with = s.renderer->read_pixels();
    EXPECT_GT(dominated(with, 0, kW / 2, 0, kW, kH), 20) << "the box past the wall's end shows";

    s.renderer->set_occlusion_culling(false);
    s.step();
    EXPECT_EQ(s.renderer->stats().meshes_occluded, 0);
    EXPECT_EQ(differing_pixels(s.renderer->read_pixels(), with), 0);
}

// A block hidden behind a wall, in a low sun from the side: its shadow falls
// past the wall's end, in view. Left out of the view, it still casts it.
TEST(Renderer, MeshesHiddenBehindALargeBoxStillCastTheirShadows) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    s.eng.find("Ground")->transform().set_local_scale(Vec3(200.0f, 1.0f, 200.0f));
    s.eng.find("Sun")->transform().set_euler_angles(Vec3(20.0f, -90.0f, 0.0f));
    engine::Transform& eye = s.eng.find("Camera")->transform();
    eye.set_position(Vec3(0.0f, 12.0f, -20.0f));
    eye.set_euler_angles(Vec3(25.0f, 0.0f, 0.0f));
    s.box("Wall", Vec3(0.0f, 10.0f, 0.0f), Vec3(20.0f, 20.0f, 1.0f), Vec4(0.7f, 0.7f, 0.7f, 1.0f));
    // 6 m long, so its shadow is a broad band on the ground.
    auto& block = s.box("Block", Vec3(-8.0f, 3.0f, 15.0f), Vec3(1.0f, 6.0f, 6.0f),
                        Vec4(0.7f, 0.7f, 0.7f, 1.0f));
    s.renderer->set_quality_level(5);
    s.step();
    EXPECT_EQ(s.renderer->stats().meshes_occluded, 1);
    const render::RgbaImage with = s.renderer->read_pixels();
    s.renderer->set_occlusion_culling(false);
    s.step();
    EXPECT_EQ(differing_pixels(s.renderer->read_pixels(), with), 0);

    block.set_active(false);
    s.step();
    const render::RgbaImage no_block = s.renderer->read_pixels();
    int darker = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (with.at(x, y).g < no_block.at(x, y).g - 0.1f) ++darker;
    EXPECT_GT(darker, 100) << "the block's shadow shows";
}

// The renderer keeps the meshes it found while nothing is made, destroyed,
// turned on or off: each of those between frames must show in the next one.
TEST(Renderer, MeshesTurnedOnAndOffBetweenFramesShowAsTheyAreNow) {
    RenderScene s;
    REQUIRE_GL(s);
    s.eng.create_object("Camera").add_component<engine::Camera>();
    auto& left = s.box("Left", Vec3(-2.0f, 0.0f, 10.0f), Vec3(1.0f), Vec4(1.0f));
    auto& right = s.box("Right", Vec3(2.0f, 0.0f, 10.0f), Vec3(1.0f), Vec4(1.0f));
    auto& holder = s.eng.create_object("Holder");
    right.transform().set_parent(&holder.transform(), true);
    const auto drawn_after = [&](auto&& change) {
        change();
        s.step();
        return s.renderer->stats().meshes_drawn;
    };
    EXPECT_EQ(drawn_after([] {}), 2);
    EXPECT_EQ(drawn_after([&] { left.get_component<engine::MeshRenderer>()->set_enabled(false); }),
              1);
    EXPECT_EQ(drawn_after([&] { holder.set_active(false); }), 0);
    EXPECT_EQ(drawn_after([&] {
                  holder.set_active(true);
                  left.get_component<engine::MeshRenderer>()->set_enabled(true);
              }),
              2);
    EXPECT_EQ(drawn_after([&] { s.box("Third", Vec3(0.0f, 0.0f, 10.0f), Vec3(1.0f), Vec4(1.0f)); }),
              3);
    EXPECT_EQ(drawn_after([&] { s.eng.destroy(left); }), 2);
}

// A pebble far away spans less than a pixel and is skipped; a crate beside
// it is drawn.
TEST(Renderer, MeshesSmallerThanAPixelOnScreenAreSkipped) {
    RenderScene s;
    REQUIRE_GL(s);
    s.eng.create_object("Camera").add_component<engine::Camera>();
    s.box("Crate", Vec3(-2.0f, 0.0f, 60.0f), Vec3(1.0f), Vec4(1.0f));
    s.box("Pebble", Vec3(2.0f, 0.0f, 60.0f), Vec3(0.01f), Vec4(1.0f));
    s.step();
    EXPECT_EQ(s.renderer->stats().meshes_drawn, 1);
    EXPECT_EQ(s.renderer->stats().meshes_culled, 1);
}

// A ball a few pixels across is drawn with fewer sides than one filling the
// view; both are drawn.
TEST(Renderer, RoundMeshesSmallOnScreenAreDrawnWithFewerTriangles) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam_obj = s.eng.create_object("Camera");
    cam_obj.add_component<engine::Camera>();
    auto& ball = s.eng.create_object("Ball");
    auto& mr = ball.add_component<engine::MeshRenderer>();
    mr.shape = "sphere";
    std::vector<std::int64_t> triangles;
    for (float z : {3.0f, 120.0f}) {
        ball.transform().set_position(Vec3(0.0f, 0.0f, z));
        s.step();
        EXPECT_EQ(s.renderer->stats().meshes_drawn, 1) << z;
        triangles.push_back(s.renderer->stats().triangles);
    }
    EXPECT_GT(triangles[1], 0);
    EXPECT_LT(triangles[1] * 2, triangles[0]);
}

TEST(Renderer, DecorativeMeshesOnlyAtLevelsThatShowThem) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    auto& tree = s.box("Tree", Vec3(0.0f, 1.0f, 5.0f), Vec3(1.0f), Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    tree.get_component<engine::MeshRenderer>()->decorative = true;
    s.renderer->set_quality_level(0);
    s.step();
    const int low = s.renderer->stats().meshes_drawn;
    s.renderer->set_quality_level(5);
    s.step();
    EXPECT_EQ(s.renderer->stats().meshes_drawn, low + 1);
}

TEST(Renderer, WithoutACameraTheFrameIsBlack) {
    RenderScene s;
    REQUIRE_GL(s);
    s.box("Lonely", Vec3(0.0f), Vec3(1.0f), Vec4(1.0f));
    s.step();
    EXPECT_FALSE(s.renderer->stats().had_camera);
    EXPECT_EQ(s.renderer->stats().meshes_drawn, 0);
    const Vec4 m = mean(s.renderer->read_pixels(), 0, 0, kW, kH);
    EXPECT_LT(m.r + m.g + m.b, 0.01f);
}

TEST(Renderer, BrokenShapesMaterialsAndSkiesAreLoggedOnceWithTheObjectPath) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam = s.build_street();
    cam.near_clip = -1.0f;
    s.eng.find("Sun")->get_component<engine::Light>()->intensity = -2.0f;
    auto& env = *engine::find_render_settings(s.eng);
    env.fog_density = -0.5f;
    env.sky.name = "sky_of_mars";
    auto& bad_shape = s.box("Shapeless", Vec3(0.0f, 1.0f, 5.0f), Vec3(1.0f), Vec4(1.0f));
    bad_shape.get_component<engine::MeshRenderer>()->shape = "pyramid";
    s.box("Unpainted", Vec3(2.0f, 1.0f, 5.0f), Vec3(1.0f), Vec4(1.0f), "paint_that_is_not_there");
    auto& tex = s.box("Textured", Vec3(-2.0f, 1.0f, 5.0f), Vec3(1.0f), Vec4(1.0f));
    tex.get_component<engine::MeshRenderer>()->texture = "../../secret";
    engine::LogCapture log;
    engine::set_log_quiet(true);
    s.step(3);
    engine::set_log_quiet(false);
    EXPECT_TRUE(log.contains("\"Shapeless\": shape \"pyramid\""));
    EXPECT_TRUE(log.contains("\"Unpainted\": material \"paint_that_is_not_there\""));
    EXPECT_TRUE(log.contains("sky material \"sky_of_mars\""));
    EXPECT_TRUE(log.contains("\"Textured\": texture \"../../secret\""));
    EXPECT_TRUE(log.contains("Camera on \"Camera\": needs 0 < near_clip (-1)"));
    EXPECT_TRUE(log.contains("Light on \"Sun\": intensity -2"));
    EXPECT_TRUE(log.contains("RenderSettings on \"Environment\": fog_density -0.5"));
    int shape_lines = 0;
    for (const auto& l : log.lines())
        shape_lines += l.find("pyramid") != std::string::npos;
    EXPECT_EQ(shape_lines, 1);
    // The unknown sky falls back to the camera's clear colour, a flat blue-grey.
    const Vec4 top = mean(s.renderer->read_pixels(), 0, 0, kW, 4);
    const Vec4 clear = engine::find_active_camera(s.eng)->clear_color;
    EXPECT_NEAR(top.r, clear.r, 0.05f);
    EXPECT_NEAR(top.b, clear.b, 0.05f);
}

TEST(Renderer, TransparentWaterLetsWhatIsBelowShowThrough) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam_obj = s.eng.create_object("Camera");
    cam_obj.transform().set_position(Vec3(0.0f, 10.0f, 0.0f));
    cam_obj.transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));  // straight down
    cam_obj.add_component<engine::Camera>();
    s.eng.create_object("Sun").add_component<engine::Light>();
    s.eng.find("Sun")->transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));
    s.box("RiverBed", Vec3(0.0f, -1.0f, 0.0f), Vec3(40.0f, 0.5f, 40.0f),
          Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    auto& water = s.eng.create_object("Water");
    auto& w = water.add_component<engine::MeshRenderer>();
    w.shape = "plane";
    w.material.name = "water";
    s.step();
    const Vec4 c =
        mean(s.renderer->read_pixels(), kW / 2 - 10, kH / 2 - 10, kW / 2 + 10, kH / 2 + 10);
    EXPECT_GT(c.r, 0.15f) << "the red bed shows through";
    EXPECT_GT(c.b, 0.15f) << "the water tints it";
}

// A cloud of red particles straight ahead: drawn as discs, hidden by a wall
// put in front of them, and gone once their object is deactivated.
TEST(Renderer, ParticlesShowInFrontOfTheCameraAndBehindWhatHidesThem) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam = s.eng.create_object("Camera");
    cam.add_component<engine::Camera>().clear_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    auto& cloud = s.eng.create_object("Cloud");
    cloud.transform().set_position(Vec3(0.0f, 0.0f, 10.0f));
    auto& fx = cloud.add_component<engine::ParticleEffect>();
    fx.burst = true;
    fx.burst_count = 60;
    fx.lifetime = 100.0f;
    fx.speed = 0.0f;
    fx.size = 1.5f;
    fx.gravity = Vec3(0.0f);
    fx.colour = Vec4(1.0f, 0.1f, 0.05f, 1.0f);
    fx.play();  // the burst, now that it is one
    s.step();
    const int red_open = dominated(s.renderer->read_pixels(), 0, 0, 0, kW, kH);
    EXPECT_EQ(s.renderer->stats().particles, 60);
    EXPECT_GT(red_open, 300) << "the discs cover the middle of the view";

    // A grey wall between the camera and the cloud.
    s.box("Wall", Vec3(0.0f, 0.0f, 5.0f), Vec3(20.0f, 20.0f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    s.step();
    EXPECT_LT(dominated(s.renderer->read_pixels(), 0, 0, 0, kW, kH), red_open / 20);

    s.eng.find("Wall")->set_active(false);
    cloud.set_active(false);
    s.step();
    EXPECT_EQ(s.renderer->stats().particles, 0);
    EXPECT_EQ(dominated(s.renderer->read_pixels(), 0, 0, 0, kW, kH), 0);
}

// Rain of the active camera falls over the picture as slanted streaks; rain
// switched off, or on a camera that is not the one drawing, shows nothing.
TEST(Renderer, RainStreaksShowOnlyWhileTheDrawingCamerasRainIsOn) {
    RenderScene s;
    REQUIRE_GL(s);
    auto& cam_obj = s.eng.create_object("Camera");
    auto& cam = cam_obj.add_component<engine::Camera>();
    cam.clear_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    cam.depth = 1.0f;
    auto& rain = cam_obj.add_component<engine::CameraRain>();
    rain.colour = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    rain.intensity = 1.0f;
    rain.max_streaks = 200;
    rain.streak_length = 0.2f;
    auto& other = s.eng.create_object("OtherCamera");
    other.add_component<engine::Camera>().depth = 0.0f;
    auto& other_rain = other.add_component<engine::CameraRain>();
    other_rain.colour = Vec4(1.0f);
    auto bright = [&] {
        const render::RgbaImage img = s.renderer->read_pixels();
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (img.at(x, y).r > 0.2f) ++n;
        return n;
    };
    s.step();
    EXPECT_EQ(s.renderer->stats().rain_streaks, 200);
    const int wet = bright();
    EXPECT_GT(wet, 500) << "streaks cover part of the picture";
    EXPECT_LT(wet, kW * kH / 2) << "thin streaks, not a white sheet";

    rain.set_enabled(false);
    s.step();
    EXPECT_EQ(s.renderer->stats().rain_streaks, 0) << "only the drawing camera's rain falls";
    EXPECT_EQ(bright(), 0);
}

// Two see-through boxes of one shape, one behind the other: the far one is
// blended first, whichever order they were made in, also when they share a
// draw call.
TEST(Renderer, SeeThroughMeshesBlendFarToNear) {
    for (const bool near_first : {false, true}) {
        SCOPED_TRACE(near_first ? "near made first" : "far made first");
        RenderScene s;
        REQUIRE_GL(s);
        auto& cam = s.eng.create_object("Camera");
        cam.add_component<engine::Camera>().clear_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        auto& sun = s.eng.create_object("Sun");
        sun.transform().set_euler_angles(Vec3(0.0f, 180.0f, 0.0f));  // shining at the camera's view
        sun.add_component<engine::Light>();
        auto far = [&] {
            s.box("Far", Vec3(0.0f, 0.0f, 12.0f), Vec3(6.0f, 6.0f, 0.2f),
                  Vec4(1.0f, 0.0f, 0.0f, 0.5f));
        };
        auto near = [&] {
            s.box("Near", Vec3(0.0f, 0.0f, 8.0f), Vec3(6.0f, 6.0f, 0.2f),
                  Vec4(0.0f, 0.0f, 1.0f, 0.5f));
        };
        if (near_first) {
            near();
            far();
        } else {
            far();
            near();
        }
        s.step();
        const Vec4 c =
            mean(s.renderer->read_pixels(), kW / 2 - 5, kH / 2 - 5, kW / 2 + 5, kH / 2 + 5);
        EXPECT_GT(c.b, 0.15f);
        EXPECT_GT(c.b, c.r * 1.5f) << "the near blue box over the far red one";
    }
}

// The same scene drawn on a desktop GL 3.3 context and on an OpenGL ES 3.0
// one, at a level drawn straight into the window (2) and at the shadowed
// one (5) with 4 samples of anti-aliasing: textured, lit, fogged and see-through
// meshes, the sky, particles and overlay text and a radial fill.
TEST(Renderer, DrawsTheSamePictureOnGl33AndOnEs30) {
    std::vector<render::RgbaImage> pictures[2];
    const int levels[] = {2, 5};
    for (const bool es : {false, true}) {
        RenderScene s(std::filesystem::path(ROADWING_SOURCE_DIR) / "assets", es);
        if (!s.win)
            GTEST_SKIP() << "no " << (es ? "OpenGL ES 3.0" : "OpenGL 3.3")
                         << " context offscreen: " << s.skip_reason;
        ASSERT_NE(s.renderer, nullptr);
        ASSERT_EQ(s.win->gles(), es) << s.win->gl_description();
        s.build_street();
        s.box("Crate", Vec3(-2.0f, 1.0f, 4.0f), Vec3(2.0f), Vec4(0.9f, 0.4f, 0.2f, 1.0f));
        s.box("Wall", Vec3(4.0f, 2.0f, 10.0f), Vec3(3.0f, 4.0f, 1.0f), Vec4(1.0f),
              "building_brick");
        s.box("Glass", Vec3(0.0f, 1.5f, 2.0f), Vec3(3.0f, 2.0f, 0.2f),
              Vec4(0.5f, 0.7f, 1.0f, 0.4f));
        auto& puff = s.eng.create_object("Puff");
        puff.transform().set_position(Vec3(2.0f, 1.0f, 3.0f));
        auto& fx = puff.add_component<engine::ParticleEffect>();
        fx.burst = true;
        fx.burst_count = 20;
        fx.lifetime = 100.0f;
        fx.speed = 0.0f;
        fx.gravity = Vec3(0.0f);
        fx.colour = Vec4(1.0f, 0.9f, 0.8f, 0.7f);
        fx.play();
        render::TextStyle t;
        t.size = 20;
        render::QuadStyle dial;
        dial.color = Vec4(0.0f, 1.0f, 1.0f, 0.8f);
        dial.fill = render::Fill::Radial360;
        dial.fill_amount = 0.6f;
        for (const int level : levels) {
            s.renderer->set_quality_level(level);
            // Level 5 with the player's 4 samples: the multisampled image too.
            s.renderer->set_anti_aliasing(level == 5 ? 4 : -1);
            s.renderer->overlay().text({{10.0f, 10.0f}, {200.0f, 40.0f}}, "COINS 120", t);
            s.renderer->overlay().quad({{kW - 60.0f, 0.0f}, {kW - 0.0f, 60.0f}}, dial);
            s.step();
            pictures[es ? 1 : 0].push_back(s.renderer->read_pixels());
        }
    }
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        const render::RgbaImage& gl = pictures[0][i];
        const render::RgbaImage& es = pictures[1][i];
        ASSERT_EQ(gl.pixels.size(), es.pixels.size());
        // A level of rounding in a channel is allowed; nothing more, nowhere.
        EXPECT_EQ(differing_pixels(gl, es, 1), 0) << "level " << levels[i];
        EXPECT_GT(
            differing_pixels(gl, render::RgbaImage{gl.width, gl.height,
                                                   std::vector<std::uint8_t>(gl.pixels.size(), 0)}),
            gl.width * gl.height / 2)
            << "level " << levels[i] << ": a picture, not a black frame";
    }
}

TEST(Renderer, OverlayQuadsTextAndFillsDrawOverThePicture) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    // Magenta in the lower left corner (origin bottom left), half filled from the left.
    render::QuadStyle q;
    q.color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    q.fill = render::Fill::Horizontal;
    q.fill_amount = 0.5f;
    s.renderer->overlay().quad({{0.0f, 0.0f}, {100.0f, 40.0f}}, q);
    render::TextStyle t;
    t.size = 28;
    t.color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    s.renderer->overlay().text({{160.0f, 120.0f}, {320.0f, 180.0f}}, "COINS 120", t);
    // Cyan in the lower right, a quarter turn clockwise from the top: only its
    // upper right quarter shows.
    render::QuadStyle dial;
    dial.color = Vec4(0.0f, 1.0f, 1.0f, 1.0f);
    dial.fill = render::Fill::Radial360;
    dial.fill_amount = 0.25f;
    s.renderer->overlay().quad({{kW - 80.0f, 0.0f}, {kW - 0.0f, 80.0f}}, dial);
    s.step();
    const auto img = s.renderer->read_pixels();
    // Image rows top first: the dial's upper half is rows kH-80..kH-40.
    const Vec4 dial_shown = mean(img, kW - 30, kH - 70, kW - 10, kH - 50);
    const Vec4 dial_hidden = mean(img, kW - 70, kH - 70, kW - 50, kH - 50);
    EXPECT_GT(dial_shown.b, 0.9f);
    EXPECT_LT(dial_shown.r, 0.1f);
    EXPECT_GT(dial_hidden.r, 0.1f) << "the upper left quarter shows the scene";
    // Rows of the image are top first: the bottom 40 pixel rows are kH-40..kH.
    const Vec4 filled = mean(img, 5, kH - 35, 45, kH - 5);
    EXPECT_GT(filled.r, 0.9f);
    EXPECT_GT(filled.b, 0.9f);
    EXPECT_LT(filled.g, 0.1f);
    const Vec4 unfilled = mean(img, 55, kH - 35, 95, kH - 5);
    EXPECT_GT(unfilled.g, 0.2f) << "the right half is not filled";
    int yellow_in = 0, yellow_out = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Vec4 c = img.at(x, y);
            if (c.r > 0.85f && c.g > 0.85f && c.b < 0.3f)
                (x >= 160 && y < 60 ? yellow_in : yellow_out)++;
        }
    }
    EXPECT_GT(yellow_in, 40);
    EXPECT_EQ(yellow_out, 0);
    EXPECT_EQ(s.renderer->cached_text_count(), 1u);
    // The queue empties each frame.
    EXPECT_TRUE(s.renderer->overlay().commands().empty());
    s.step();
    const Vec4 after = mean(s.renderer->read_pixels(), 5, kH - 35, 45, kH - 5);
    EXPECT_LT(after.r, 0.8f);
}

// A UI element of `size` canvas units anchored at the canvas centre.
engine::GameObject& ui_element(engine::Engine& eng, engine::GameObject& parent, const char* name,
                               engine::Vec2 size, engine::Vec2 pos) {
    auto& o = eng.create_object(name);
    o.transform().set_parent(&parent.transform(), false);
    auto& r = o.add_component<engine::RectTransform>();
    r.size_delta = size;
    r.anchored_position = pos;
    return o;
}

// A red crate on grass under a top-down minimap camera whose image (not yet
// named as its view) is 80 x 80 pixels in the upper left, over the sky:
// x 10..90, rows 5..85.
struct MinimapStreet {
    engine::GameObject& view;
    engine::Minimap& map;
};
MinimapStreet build_minimap_street(RenderScene& s) {
    engine::register_ui_components(s.eng.registry());
    s.build_street();
    s.box("Crate", Vec3(0.0f, 1.0f, 0.0f), Vec3(4.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    auto& root = s.eng.create_object("Hud");
    root.add_component<engine::Canvas>().reference_resolution = {1280.0f, 720.0f};
    auto& view = ui_element(s.eng, root, "MapView", {320.0f, 320.0f}, {-440.0f, 180.0f});
    view.add_component<engine::Image>().color = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
    auto& rig = s.eng.create_object("MinimapCamera");
    rig.transform().set_position(Vec3(0.0f, 60.0f, 0.0f));
    rig.transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));
    auto& map = rig.add_component<engine::Minimap>();
    map.height = 60.0f;
    map.orthographic_size = 10.0f;
    return {view, map};
}
// The mean colours of the map's centre and of its rim.
std::pair<Vec4, Vec4> map_centre_and_rim(const RenderScene& s) {
    const render::RgbaImage img = s.renderer->read_pixels();
    return std::pair{mean(img, 42, 37, 58, 53), mean(img, 12, 7, 20, 15)};
}

// A fresh renderer over the minimap street, the map not yet given its view;
// skipped without GL.
class RendererOnMinimapStreet : public testing::Test {
protected:
    void SetUp() override { REQUIRE_GL(s); }
    RenderScene s;
    engine::UiSystem ui{s.eng};
    MinimapStreet street = build_minimap_street(s);
    // Steps to the first frame that shows a map drawn since the call: the map
    // is redrawn every other frame and shown from the frame after (the very
    // first at once), so a change of its marks shows there. Returns the
    // triangles of marks drawn into that map.
    std::size_t step_map() {
        std::size_t marks = 0;
        bool drawn = false;
        for (int i = 0; i < 4; ++i) {
            s.step();
            if (s.renderer->stats().map_meshes > 0) {
                drawn = true;
                marks = s.renderer->stats().map_marks;
            }
            if (drawn && s.renderer->stats().map_images_new > 0) return marks;
        }
        ADD_FAILURE() << "no new map shown in four frames";
        return marks;
    }
};

// A minimap over a red crate shows the crate from above in its HUD image,
// which otherwise keeps its own flat colour.
TEST_F(RendererOnMinimapStreet, MinimapShowsTheViewFromAboveInItsImage) {
    auto& [view, map] = street;
    auto centre_and_rim = [&] { return map_centre_and_rim(s); };
    s.step();
    EXPECT_EQ(s.renderer->stats().map_meshes, 0) << "no view named: no map drawn";
    auto [plain_centre, plain_rim] = centre_and_rim();
    EXPECT_NEAR(plain_centre.r, 0.2f, 0.05f) << "the image keeps its own colour";

    map.view = &view;
    s.step();
    EXPECT_GE(s.renderer->stats().map_meshes, 2) << "the ground and the crate";
    auto [centre, rim] = centre_and_rim();
    EXPECT_GT(centre.r, 0.5f) << "the crate in the middle of the map";
    EXPECT_GT(centre.r, 2.0f * centre.g);
    EXPECT_GT(rim.g, rim.r) << "grass around it";

    // The map is redrawn every other frame, the last one shown in between.
    s.renderer->set_quality_level(2);
    int redrawn = 0;
    for (int i = 0; i < 4; ++i) {
        s.step();
        if (s.renderer->stats().map_meshes > 0) ++redrawn;
        EXPECT_GT(centre_and_rim().first.r, 0.5f) << "frame " << i;
    }
    EXPECT_EQ(redrawn, 2);

    view.set_active(false);
    s.step();
    EXPECT_EQ(s.renderer->stats().map_meshes, 0) << "a hidden view costs no map";
}

// Every other frame shows the last frame's map; the renderer's very first frame
// has no last one.
TEST_F(RendererOnMinimapStreet, TheRenderersVeryFirstFrameDrawsTheMap) {
    auto& [view, map] = street;
    map.view = &view;
    s.renderer->set_quality_level(2);
    s.step();
    EXPECT_GE(s.renderer->stats().map_meshes, 2);
    EXPECT_GT(map_centre_and_rim(s).first.r, 0.5f) << "the crate in the middle of the map";
}

// The map is drawn before the 3D view in a frame: whatever it leaves set in
// the driver must not show in the view. Outside the map's image (with a
// margin for its filtered edge) the picture is the same with the map and
// without it, at a level that copies the view to the window (2) and at one
// that draws it straight there with shadows (3).
class MapAtLevel : public RendererOnMinimapStreet, public testing::WithParamInterface<int> {};

TEST_P(MapAtLevel, DrawingTheMapLeavesTheRestOfThePictureAsItIs) {
    auto& [view, map] = street;
    s.renderer->set_quality_level(GetParam());
    auto outside_map = [&] {
        render::RgbaImage img = s.renderer->read_pixels();
        for (int y = 3; y < 88; ++y)
            for (int x = 8; x < 93; ++x)
                std::fill_n(img.pixels.begin() + (y * img.width + x) * 4, 4, 0);
        return img;
    };
    s.step();
    const render::RgbaImage without = outside_map();
    map.view = &view;
    s.step();
    ASSERT_GE(s.renderer->stats().map_meshes, 2);
    EXPECT_EQ(differing_pixels(outside_map(), without), 0);
}
INSTANTIATE_TEST_SUITE_P(CopiedAndDirect, MapAtLevel, testing::Values(2, 3));

// The marks a game puts on the map, drawn over its view. The map image is
// x 10..90, rows 5..85 (top first) of the picture, 4 pixels a metre, north
// up: world +X is right, +Z up the image, the map's centre at pixel (50, 45).
int map_pixel_x(float world_x) {
    return static_cast<int>(std::lround(50.0f + world_x * 4.0f));
}
int map_pixel_row(float world_z) {
    return static_cast<int>(std::lround(45.0f - world_z * 4.0f));
}
// Pixels of the map image in pure blue (the colour the tests give marks).
bool is_mark_blue(Vec4 c) {
    return c.b > 0.8f && c.r < 0.25f && c.g < 0.25f;
}

// A route drawn along an L of streets keeps to them: every pixel of the line
// lies on a street pixel of the map drawn without it, and both legs show.
TEST_F(RendererOnMinimapStreet, TheRouteIsDrawnAlongTheStreetsItFollows) {
    auto& [view, map] = street;
    map.view = &view;
    const Vec4 asphalt(0.3f, 0.3f, 0.32f, 1.0f);
    s.box("NorthSouth", Vec3(-5.0f, 0.05f, 0.0f), Vec3(3.0f, 0.1f, 40.0f), asphalt);
    s.box("EastWest", Vec3(0.0f, 0.05f, 5.0f), Vec3(40.0f, 0.1f, 3.0f), asphalt);
    s.step();
    const render::RgbaImage plain = s.renderer->read_pixels();
    auto on_street = [&](int x, int y) {
        const Vec4 c = plain.at(x, y);
        return std::abs(c.r - c.g) < 0.08f && std::abs(c.g - c.b) < 0.08f && c.r < 0.6f;
    };
    map.marks.route = {Vec3(-5.0f, 0.0f, -8.0f), Vec3(-5.0f, 0.0f, 5.0f), Vec3(8.0f, 0.0f, 5.0f)};
    map.marks.route_colour = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    map.marks.route_width = 0.025f;  // 2 pixels; the streets are 12
    EXPECT_GT(step_map(), 0u);
    const render::RgbaImage img = s.renderer->read_pixels();
    int line = 0, off_street = 0, north_south = 0, east_west = 0;
    for (int y = 5; y < 85; ++y) {
        for (int x = 10; x < 90; ++x) {
            if (!is_mark_blue(img.at(x, y))) continue;
            ++line;
            if (!on_street(x, y)) ++off_street;
            if (std::abs(x - map_pixel_x(-5.0f)) <= 2 && y > map_pixel_row(5.0f) + 3) ++north_south;
            if (std::abs(y - map_pixel_row(5.0f)) <= 2 && x > map_pixel_x(-5.0f) + 3) ++east_west;
        }
    }
    EXPECT_GT(north_south, 20) << "the leg along the north-south street";
    EXPECT_GT(east_west, 20) << "the leg along the east-west street";
    EXPECT_EQ(off_street, 0) << "of " << line << " pixels of the route";
}

struct ArrowCase {
    const char* name;
    float heading;     // world yaw, degrees
    engine::Vec2 tip;  // the image direction its tip should point (x right, y up)
};

class PlayerArrowOnMap : public RendererOnMinimapStreet,
                         public testing::WithParamInterface<ArrowCase> {};

// The player's arrow points its heading: its narrow tip lies towards the
// heading, its wide back away from it. Counted in the quarters of the
// arrow's box nearest and farthest along the expected direction.
TEST_P(PlayerArrowOnMap, PointsTheWayItsHeadingSays) {
    const ArrowCase& c = GetParam();
    auto& [view, map] = street;
    map.view = &view;
    engine::MapMark arrow;
    arrow.position = Vec3(5.0f, 0.0f, -4.0f);  // on grass, clear of the crate
    arrow.shape = engine::MapMarkShape::Arrow;
    arrow.heading = c.heading;
    arrow.size = 0.4f;  // 32 pixels long
    arrow.colour = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    map.marks.marks = {arrow};
    s.step();
    const render::RgbaImage img = s.renderer->read_pixels();
    const int cx = map_pixel_x(5.0f), cy = map_pixel_row(-4.0f);
    int front = 0, back = 0;
    for (int y = cy - 18; y <= cy + 18; ++y) {
        for (int x = cx - 18; x <= cx + 18; ++x) {
            if (!is_mark_blue(img.at(x, y))) continue;
            // Along the tip's direction in image units (rows grow downwards).
            const float along =
                static_cast<float>(x - cx) * c.tip.x - static_cast<float>(y - cy) * c.tip.y;
            if (along > 8.0f) ++front;
            if (along < -8.0f) ++back;
        }
    }
    EXPECT_GT(front, 3) << "the tip shows";
    EXPECT_GT(back, front + front / 2) << "front " << front << " back " << back;
}

INSTANTIATE_TEST_SUITE_P(Headings, PlayerArrowOnMap,
                         testing::Values(ArrowCase{"North", 0.0f, {0, 1}},
                                         ArrowCase{"East", 90.0f, {1, 0}},
                                         ArrowCase{"South", 180.0f, {0, -1}},
                                         ArrowCase{"West", 270.0f, {-1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A target off the map shows as an arrow at the map's edge on the side
// towards it, only when the mark asks to be pinned; one on the map shows
// where it is.
TEST_F(RendererOnMinimapStreet, ATargetOffTheMapShowsAsAnArrowAtItsEdge) {
    auto& [view, map] = street;
    map.view = &view;
    engine::MapMark target;
    target.position = Vec3(100.0f, 0.0f, 0.0f);  // 90 m east of the map's edge
    target.size = 0.12f;
    target.colour = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    auto blue_in = [&](int x0, int y0, int x1, int y1) {
        const render::RgbaImage img = s.renderer->read_pixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += is_mark_blue(img.at(x, y)) ? 1 : 0;
        return n;
    };
    map.marks.marks = {target};
    step_map();
    EXPECT_EQ(blue_in(10, 5, 90, 85), 0) << "not pinned: nothing on the map";

    map.marks.marks[0].pin_to_edge = true;
    step_map();
    EXPECT_GT(blue_in(72, 35, 90, 55), 10) << "the arrow at the right edge, level with it";
    EXPECT_EQ(blue_in(10, 5, 70, 85), 0) << "nothing elsewhere";

    map.marks.marks[0].position = Vec3(-6.0f, 0.0f, 6.0f);  // on the map, up left
    step_map();
    const int x = map_pixel_x(-6.0f), y = map_pixel_row(6.0f);
    EXPECT_GT(blue_in(x - 3, y - 3, x + 4, y + 4), 20) << "the icon where the target is";
    EXPECT_EQ(blue_in(72, 5, 90, 85), 0) << "and no arrow at the edge";
}

// The map's static meshes come from kept tiles (map_tiles.hpp). Pixels of
// the map image in the crate's red.
bool is_crate_red(Vec4 c) {
    return c.r > 0.45f && c.r > 2.5f * c.g && c.r > 2.5f * c.b;
}
int red_in(const render::RgbaImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += is_crate_red(img.at(x, y)) ? 1 : 0;
    return n;
}

// A static mesh that moves, goes or comes shows so in the next map: the
// tile under its old place is drawn anew without it.
TEST_F(RendererOnMinimapStreet, AStaticMeshMovedGoneOrNewShowsSoInTheNextMap) {
    auto& [view, map] = street;
    map.view = &view;
    s.step(3);
    ASSERT_GE(s.renderer->static_mesh_count(), 2u) << "the ground and the crate stand still";
    step_map();
    const int cx = map_pixel_x(0.0f), cy = map_pixel_row(0.0f);
    EXPECT_GT(red_in(s.renderer->read_pixels(), cx - 4, cy - 4, cx + 4, cy + 4), 50);

    engine::GameObject* crate = s.eng.find("Crate");
    ASSERT_NE(crate, nullptr);
    crate->transform().set_position(Vec3(6.0f, 1.0f, 0.0f));
    step_map();
    const int nx = map_pixel_x(6.0f);
    render::RgbaImage img = s.renderer->read_pixels();
    EXPECT_EQ(red_in(img, cx - 6, cy - 6, cx + 2, cy + 6), 0) << "gone from where it stood";
    EXPECT_GT(red_in(img, nx - 4, cy - 4, nx + 4, cy + 4), 50) << "where it is now";

    crate->set_active(false);
    step_map();
    EXPECT_EQ(red_in(s.renderer->read_pixels(), 10, 5, 90, 85), 0) << "switched off";

    const std::uint64_t builds = s.renderer->static_builds();
    s.box("NewCrate", Vec3(-5.0f, 1.0f, 5.0f), Vec3(3.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    s.step(3);
    EXPECT_GT(s.renderer->static_builds(), builds) << "the new crate stands still";
    step_map();
    const int bx = map_pixel_x(-5.0f), by = map_pixel_row(5.0f);
    EXPECT_GT(red_in(s.renderer->read_pixels(), bx - 3, by - 3, bx + 3, by + 3), 30);
}

// A tile made long after the city settled (the view moved on to new
// ground, the 3D view drawn many times since) shows what stands there: it
// draws the static meshes it needs with indices of its own, not those the
// last view handed the driver.
TEST_F(RendererOnMinimapStreet, ATileMadeLaterShowsTheStaticMeshesUnderIt) {
    auto& [view, map] = street;
    s.box("FarCrate", Vec3(150.0f, 1.0f, 0.0f), Vec3(4.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    map.view = &view;
    s.step(6);
    step_map();
    const int cx = map_pixel_x(0.0f), cy = map_pixel_row(0.0f);
    ASSERT_GT(red_in(s.renderer->read_pixels(), cx - 4, cy - 4, cx + 4, cy + 4), 50);
    map.game_object().transform().set_position(Vec3(150.0f, 60.0f, 0.0f));
    step_map();
    step_map();
    EXPECT_GT(red_in(s.renderer->read_pixels(), cx - 4, cy - 4, cx + 4, cy + 4), 50)
        << "the far crate, under the map's new centre";
}

// Another scale draws the tiles anew at it in the next map: the 4 m crate spans 16 pixels
// at 10 m a half image, 8 at 20.
TEST_F(RendererOnMinimapStreet, TheMapsNewScaleShowsInTheNextMap) {
    auto& [view, map] = street;
    map.view = &view;
    s.step(3);
    step_map();
    const int near = red_in(s.renderer->read_pixels(), 10, 5, 90, 85);
    EXPECT_NEAR(near, 16 * 16, 40);
    map.orthographic_size = 20.0f;
    step_map();
    const int far = red_in(s.renderer->read_pixels(), 10, 5, 90, 85);
    EXPECT_NEAR(far, 8 * 8, 20);
}

// A map turned 30 degrees over the corner where four tiles meet: every
// pixel shows the plaza or the crate (no hole of the map's empty colour, no
// seam between tiles), and the crate lies where the map's frame (which
// places its marks) says, turned and not.
TEST_F(RendererOnMinimapStreet, ATurnedMapShowsItsTilesWithoutHolesOrSeamsWhereItsMarksGo) {
    auto& [view, map] = street;
    map.view = &view;
    // 4 pixels a metre: a tile's square is 254 / 4 = 63.5 m.
    const float corner = 63.5f;
    s.box("Plaza", Vec3(corner, 0.2f, corner), Vec3(120.0f, 0.2f, 120.0f),
          Vec4(0.35f, 0.55f, 0.75f, 1.0f));
    const Vec3 crate_at(corner + 4.0f, 1.0f, corner - 3.0f);
    s.box("CornerCrate", crate_at, Vec3(3.0f), Vec4(0.9f, 0.05f, 0.05f, 1.0f));
    auto& rig = map.game_object().transform();
    rig.set_position(Vec3(corner, 60.0f, corner));
    for (const float yaw : {0.0f, 30.0f}) {
        SCOPED_TRACE(testing::Message() << "yaw " << yaw);
        rig.set_euler_angles(Vec3(90.0f, yaw, 0.0f));
        s.step(3);
        step_map();
        const render::RgbaImage img = s.renderer->read_pixels();
        // The plaza's colour, from the map's centre (the corner itself).
        const Vec4 plaza = img.at(50, 45);
        int red = 0;
        engine::Vec2 red_sum(0.0f);
        // Inside the image, clear of its filtered edge.
        for (int y = 6; y < 84; ++y) {
            for (int x = 11; x < 89; ++x) {
                if (!is_crate_red(img.at(x, y))) continue;
                ++red;
                red_sum += engine::Vec2(static_cast<float>(x), static_cast<float>(y));
            }
        }
        ASSERT_GT(red, 60);
        const engine::Vec2 centroid = red_sum / static_cast<float>(red);
        int odd = 0;
        for (int y = 6; y < 84; ++y) {
            for (int x = 11; x < 89; ++x) {
                const Vec4 d = glm::abs(img.at(x, y) - plaza);
                // The crate and its filtered outline are neither.
                const float to_crate = glm::length(
                    engine::Vec2(static_cast<float>(x), static_cast<float>(y)) - centroid);
                if (std::max({d.r, d.g, d.b}) > 0.03f && to_crate > 10.0f) ++odd;
            }
        }
        EXPECT_EQ(odd, 0) << "pixels neither plaza nor crate";
        const engine::Vec2 p = map.frame(engine::Vec2(80.0f)).to_image(crate_at);
        const engine::Vec2 expected(10.0f + p.x, 85.0f - p.y);
        EXPECT_LT(glm::length(centroid - expected), 1.0f)
            << "the crate at " << centroid.x << "," << centroid.y << ", its mark at " << expected.x
            << "," << expected.y;
    }
}

TEST(Renderer, UiCanvasesDrawImagesWithFillAndAlphaAndTextOverTheScene) {
    RenderScene s;
    REQUIRE_GL(s);
    engine::register_ui_components(s.eng.registry());
    engine::UiSystem ui(s.eng);
    s.build_street();
    auto& root = s.eng.create_object("Hud");
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.reference_resolution = {1280.0f, 720.0f};  // 320 x 180 pixels: a quarter
    // A damage bar in the lower left quarter: 400 x 160 canvas units, half filled.
    auto& bar = ui_element(s.eng, root, "Bar", {400.0f, 160.0f}, {-400.0f, -200.0f});
    auto& img = bar.add_component<engine::Image>();
    img.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    img.type = engine::ImageType::Filled;
    img.fill_method = engine::FillMethod::Horizontal;
    img.fill_amount = 0.5f;
    // A faint panel on the right: its alpha lets the scene through.
    auto& panel = ui_element(s.eng, root, "Panel", {200.0f, 200.0f}, {400.0f, -200.0f});
    panel.add_component<engine::Image>().color = Vec4(0.0f, 0.0f, 0.0f, 0.5f);
    // A label at the top.
    auto& label = ui_element(s.eng, root, "Coins", {600.0f, 120.0f}, {0.0f, 250.0f});
    auto& text = label.add_component<engine::Text>();
    text.text = "888";
    text.font_size = 80;
    text.color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    text.alignment = engine::TextAlignment::MiddleCenter;
    s.step();
    if (const char* dir = std::getenv("ROADWING_RENDER_SHOTS")) {
        std::string error;
        EXPECT_TRUE(s.renderer->save_screenshot(std::filesystem::path(dir) / "hud.png", error))
            << error;
    }
    auto img_px = s.renderer->read_pixels();

    // Bar: canvas units (-600..-200, -280..-120) around the centre, a quarter
    // in pixels: x 10..110, y (from the bottom) 20..60.
    const Vec4 filled = mean(img_px, 15, kH - 55, 55, kH - 25);
    EXPECT_GT(filled.r, 0.9f);
    EXPECT_LT(filled.g, 0.1f);
    const Vec4 empty = mean(img_px, 65, kH - 55, 105, kH - 25);
    EXPECT_GT(empty.g, 0.2f) << "the unfilled half shows the ground";

    // Panel: pixels x 235..285, y 20..70; half-dark ground, neither black nor bare.
    const Vec4 bare = mean(img_px, 300, kH - 60, 318, kH - 30);
    const Vec4 dim = mean(img_px, 240, kH - 60, 280, kH - 30);
    EXPECT_LT(dim.g, bare.g * 0.7f);
    EXPECT_GT(dim.g, bare.g * 0.3f);

    int yellow_top = 0;
    for (int y = 0; y < kH / 3; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec4 c = img_px.at(x, y);
            yellow_top += c.r > 0.85f && c.g > 0.85f && c.b < 0.3f;
        }
    EXPECT_GT(yellow_top, 30);

    // Emptying the bar and hiding the label takes them off the next frame.
    img.fill_amount = 0.0f;
    label.set_active(false);
    s.step();
    img_px = s.renderer->read_pixels();
    EXPECT_LT(mean(img_px, 15, kH - 55, 55, kH - 25).r, 0.6f);
    yellow_top = 0;
    for (int y = 0; y < kH / 3; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec4 c = img_px.at(x, y);
            yellow_top += c.r > 0.85f && c.g > 0.85f && c.b < 0.3f;
        }
    EXPECT_EQ(yellow_top, 0);
}

// The rows and columns of the frame where a label's yellow shows.
struct InkExtent {
    int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
    int height() const { return y1 - y0 + 1; }
};
InkExtent yellow_extent(const render::RgbaImage& img) {
    InkExtent e;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec4 c = img.at(x, y);
            if (c.r > 0.6f && c.g > 0.6f && c.b < 0.3f) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            }
        }
    return e;
}

TEST(Renderer, ABestFitLabelThatMustNotWrapShrinksOntoOneLineWithinItsBox) {
    RenderScene s;
    REQUIRE_GL(s);
    engine::register_ui_components(s.eng.registry());
    engine::UiSystem ui(s.eng);
    auto& root = s.eng.create_object("Hud");
    root.add_component<engine::Canvas>().reference_resolution = {1280.0f, 720.0f};
    // A goal line's box: 640 x 64 canvas units, 160 x 16 pixels in the middle.
    auto& label = ui_element(s.eng, root, "Goal", {640.0f, 64.0f}, {0.0f, 0.0f});
    auto& text = label.add_component<engine::Text>();
    text.text = "Drive into a helicopter marker by the railway station to fly";
    text.color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    text.alignment = engine::TextAlignment::MiddleCenter;
    text.best_fit = true;
    text.min_size = 14;
    text.max_size = 36;

    s.step();
    const InkExtent wrapped = yellow_extent(s.renderer->read_pixels());
    text.wrap = false;
    s.step();
    const InkExtent one_line = yellow_extent(s.renderer->read_pixels());

    ASSERT_GE(wrapped.y1, 0) << "the label shows";
    ASSERT_GE(one_line.y1, 0) << "the label shows";
    // Wrapping, the words take two lines at a larger size; kept on one line they
    // are smaller, so the ink is far less tall, and they stay inside the box.
    EXPECT_GT(wrapped.height(), one_line.height() * 3 / 2);
    EXPECT_GE(one_line.x0, 80 - 1);
    EXPECT_LE(one_line.x1, 240 + 1);
    EXPECT_GT(one_line.x1 - one_line.x0, 160 * 3 / 4) << "it uses the box's width";
}

TEST(Renderer, TexturesAndSpritesComeFromTheAssetsFoldersAndMissingOnesAreNamed) {
    const auto assets =
        std::filesystem::temp_directory_path() / ("roadwing_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(assets / "textures");
    std::filesystem::create_directories(assets / "sprites");
    auto solid = [](const std::filesystem::path& file, int w, int h, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i)
            px.insert(px.end(), {r, g, b, 255});
        std::string error;
        ASSERT_TRUE(render::write_png(file, w, h, px.data(), error)) << error;
    };
    solid(assets / "textures" / "leaves.png", 8, 8, 0, 255, 0);
    solid(assets / "sprites" / "coin.png", 24, 16, 255, 0, 0);
    {
        RenderScene s(assets);
        REQUIRE_GL(s);
        auto* cam_obj = &s.eng.create_object("Camera");
        cam_obj->transform().set_position(Vec3(0.0f, 0.0f, -3.0f));
        cam_obj->add_component<engine::Camera>().clear_with_sky = false;
        auto& lit = s.eng.create_object("Sun");
        lit.add_component<engine::Light>();
        lit.transform().set_euler_angles(Vec3(0.0f, 0.0f, 0.0f));  // straight at the box's face
        auto& b = s.box("Hedge", Vec3(0.0f), Vec3(2.0f), Vec4(1.0f));
        b.get_component<engine::MeshRenderer>()->texture = "leaves";
        auto& b2 = s.box("Bare", Vec3(3.0f, 0.0f, 3.0f), Vec3(1.0f), Vec4(1.0f));
        b2.get_component<engine::MeshRenderer>()->texture = "missing_bark";
        render::QuadStyle q;
        q.texture = "coin";
        s.renderer->overlay().quad({{0.0f, 0.0f}, {40.0f, 40.0f}}, q);
        render::QuadStyle gone;
        gone.texture = "no_such_sprite";
        gone.color = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
        s.renderer->overlay().quad({{280.0f, 0.0f}, {320.0f, 40.0f}}, gone);
        engine::LogCapture log;
        engine::set_log_quiet(true);
        s.step();
        engine::set_log_quiet(false);
        const auto img = s.renderer->read_pixels();
        const Vec4 face = mean(img, kW / 2 - 10, kH / 2 - 10, kW / 2 + 10, kH / 2 + 10);
        EXPECT_GT(face.g, 0.5f);
        EXPECT_LT(face.r, 0.2f);
        const Vec4 coin = mean(img, 5, kH - 35, 35, kH - 5);
        EXPECT_GT(coin.r, 0.9f);
        EXPECT_LT(coin.g, 0.1f);
        const Vec4 plain = mean(img, 285, kH - 35, 315, kH - 5);
        EXPECT_GT(plain.b, 0.9f) << "a missing sprite draws its flat colour";
        EXPECT_TRUE(log.contains("\"Bare\": texture \"missing_bark\""));
        EXPECT_TRUE(log.contains("missing_bark.png"));
        EXPECT_TRUE(log.contains("sprite \"no_such_sprite\""));
        ASSERT_TRUE(s.renderer->sprite_size("coin").has_value());
        EXPECT_FLOAT_EQ(s.renderer->sprite_size("coin")->x, 24.0f);
        EXPECT_FLOAT_EQ(s.renderer->sprite_size("coin")->y, 16.0f);
        EXPECT_FALSE(s.renderer->sprite_size("no_such_sprite").has_value());
        EXPECT_FALSE(s.renderer->sprite_size("../textures/leaves").has_value());
    }
    std::filesystem::remove_all(assets);
}

TEST(Renderer, WorldSpaceCanvasesStandInTheWorldBehindWhatIsInFrontOfThem) {
    RenderScene s;
    REQUIRE_GL(s);
    engine::register_ui_components(s.eng.registry());
    engine::UiSystem ui(s.eng);
    auto& cam = s.build_street();
    cam.transform().set_position(Vec3(0.0f, 2.0f, -10.0f));
    cam.transform().set_euler_angles(Vec3(0.0f, 0.0f, 0.0f));
    // A 4 x 4 m sign (400 x 400 units at 1 cm a unit) 10 m ahead, facing the camera.
    auto& sign = s.eng.create_object("Sign");
    sign.transform().set_position(Vec3(0.0f, 2.0f, 0.0f));
    sign.transform().set_local_scale(Vec3(0.01f));
    auto& canvas = sign.add_component<engine::Canvas>();
    canvas.render_mode = engine::RenderMode::WorldSpace;
    sign.add_component<engine::RectTransform>().size_delta = {400.0f, 400.0f};
    auto& face = ui_element(s.eng, sign, "Face", {400.0f, 400.0f}, {0.0f, 0.0f});
    face.add_component<engine::Image>().color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    auto& label = ui_element(s.eng, sign, "Label", {400.0f, 100.0f}, {0.0f, 100.0f});
    auto& text = label.add_component<engine::Text>();
    text.text = "STOP";
    text.font_size = 60;
    text.color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
    text.alignment = engine::TextAlignment::MiddleCenter;
    s.step();
    if (const char* dir = std::getenv("ROADWING_RENDER_SHOTS")) {
        std::string error;
        EXPECT_TRUE(s.renderer->save_screenshot(std::filesystem::path(dir) / "sign.png", error))
            << error;
    }
    auto img = s.renderer->read_pixels();
    const Vec4 middle = mean(img, kW / 2 - 8, kH / 2 + 10, kW / 2 + 8, kH / 2 + 20);
    EXPECT_GT(middle.r, 0.8f);
    EXPECT_GT(middle.b, 0.8f);
    EXPECT_LT(middle.g, 0.2f);
    int yellow = 0;
    for (int y = 0; y < kH / 2; ++y)
        for (int x = kW / 4; x < 3 * kW / 4; ++x) {
            const Vec4 c = img.at(x, y);
            yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
        }
    EXPECT_GT(yellow, 20) << "the label shows on the sign's upper half";
    // A wall between the camera and the sign hides it.
    s.box("Wall", Vec3(0.0f, 2.0f, -5.0f), Vec3(10.0f, 6.0f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    s.step();
    img = s.renderer->read_pixels();
    const Vec4 hidden = mean(img, kW / 2 - 8, kH / 2 + 10, kW / 2 + 8, kH / 2 + 20);
    EXPECT_LT(hidden.b, 0.6f);
    EXPECT_GT(hidden.g, 0.2f);
}

TEST(Renderer, LabelsUnusedForAFewSecondsLeaveTheTextCache) {
    RenderScene s;
    REQUIRE_GL(s);
    render::TextStyle t;
    auto show = [&](const char* text) {
        s.renderer->overlay().text({{0.0f, 0.0f}, {200.0f, 50.0f}}, text, t);
    };
    show("SCORE 1");
    show("SCORE 2");
    s.step();
    EXPECT_EQ(s.renderer->cached_text_count(), 2u);
    // "SCORE 1" stays on screen; "SCORE 2" is gone for more than 180 frames.
    for (int i = 0; i < 200; ++i) {
        show("SCORE 1");
        s.step();
    }
    EXPECT_EQ(s.renderer->cached_text_count(), 1u);
    for (int i = 0; i < 200; ++i)
        s.step();
    EXPECT_EQ(s.renderer->cached_text_count(), 0u);
}

TEST(OverlayFill, CoversTheExpectedPartOfTheQuad) {
    using render::Fill;
    struct Case {
        Fill fill;
        float amount;
        int origin;
        bool clockwise;
        engine::Vec2 uv;
        bool covered;
    };
    const Case cases[] = {
        {Fill::None, 0.0f, 0, true, {0.9f, 0.9f}, true},
        {Fill::Horizontal, 0.3f, 0, true, {0.2f, 0.5f}, true},
        {Fill::Horizontal, 0.3f, 0, true, {0.4f, 0.5f}, false},
        {Fill::Horizontal, 0.3f, 1, true, {0.8f, 0.5f}, true},
        {Fill::Horizontal, 0.3f, 1, true, {0.6f, 0.5f}, false},
        {Fill::Vertical, 0.5f, 0, true, {0.5f, 0.4f}, true},
        {Fill::Vertical, 0.5f, 0, true, {0.5f, 0.6f}, false},
        {Fill::Vertical, 0.5f, 1, true, {0.5f, 0.6f}, true},
        {Fill::Radial360, 0.25f, 0, true, {0.9f, 0.9f}, true},   // top right quarter
        {Fill::Radial360, 0.25f, 0, true, {0.1f, 0.9f}, false},  // top left
        {Fill::Radial360, 0.25f, 0, false, {0.1f, 0.9f}, true},  // anticlockwise: top left
        {Fill::Radial360, 0.25f, 1, true, {0.1f, 0.1f}, true},   // from the bottom
        {Fill::Radial360, 0.0f, 0, true, {0.9f, 0.9f}, false},
        {Fill::Radial360, 1.0f, 0, true, {0.1f, 0.8f}, true},
    };
    for (const Case& c : cases) {
        render::QuadStyle s;
        s.fill = c.fill;
        s.fill_amount = c.amount;
        s.fill_origin = c.origin;
        s.fill_clockwise = c.clockwise;
        EXPECT_EQ(render::fill_covers(s, c.uv), c.covered)
            << static_cast<int>(c.fill) << " amount " << c.amount << " origin " << c.origin
            << " uv " << c.uv.x << "," << c.uv.y;
    }
}

// The renderer draws straight fills as a cut quad; what it cuts to must be
// exactly what the fill rule shows, texture coordinates included.
TEST(OverlayFill, StraightFillsCutTheQuadToTheShownPart) {
    using render::Fill;
    struct Case {
        Fill fill;
        float amount;
        int origin;
    };
    const Case cases[] = {
        {Fill::Horizontal, 0.3f, 0}, {Fill::Horizontal, 0.3f, 1}, {Fill::Vertical, 0.6f, 0},
        {Fill::Vertical, 0.6f, 1},   {Fill::Horizontal, 1.0f, 0}, {Fill::Vertical, 1.0f, 1},
    };
    const render::PixelRect rect{{100.0f, 20.0f}, {300.0f, 60.0f}};
    for (const Case& c : cases) {
        render::QuadStyle s;
        s.fill = c.fill;
        s.fill_amount = c.amount;
        s.fill_origin = c.origin;
        s.uv = {0.25f, 0.0f, 0.75f, 0.5f};  // a sprite's part of a sheet
        const render::FilledQuad q = render::cut_to_fill(rect, s);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.fill) << " amount " << c.amount
                                        << " origin " << c.origin);
        ASSERT_TRUE(q.visible);
        EXPECT_EQ(q.style.fill, Fill::None);  // nothing left for the shader
        for (float fx = 0.05f; fx < 1.0f; fx += 0.1f) {
            for (float fy = 0.05f; fy < 1.0f; fy += 0.1f) {
                const engine::Vec2 p = glm::mix(rect.min, rect.max, engine::Vec2(fx, fy));
                const bool inside = p.x >= q.rect.min.x && p.x <= q.rect.max.x &&
                                    p.y >= q.rect.min.y && p.y <= q.rect.max.y;
                EXPECT_EQ(inside, render::fill_covers(s, {fx, fy})) << fx << "," << fy;
                if (!inside) continue;
                // The point shows the same texel as in the whole quad.
                const engine::Vec2 local = (p - q.rect.min) / (q.rect.max - q.rect.min);
                const engine::Vec2 uv = glm::mix(engine::Vec2(q.style.uv.x, q.style.uv.y),
                                                 engine::Vec2(q.style.uv.z, q.style.uv.w), local);
                const engine::Vec2 whole =
                    glm::mix(engine::Vec2(s.uv.x, s.uv.y), engine::Vec2(s.uv.z, s.uv.w),
                             engine::Vec2(fx, fy));
                EXPECT_NEAR(uv.x, whole.x, 1e-5f);
                EXPECT_NEAR(uv.y, whole.y, 1e-5f);
            }
        }
    }
    render::QuadStyle empty;
    empty.fill = Fill::Vertical;
    empty.fill_amount = 0.0f;
    EXPECT_FALSE(render::cut_to_fill(rect, empty).visible);
    render::QuadStyle radial;
    radial.fill = Fill::Radial360;
    radial.fill_amount = 0.4f;
    const render::FilledQuad r = render::cut_to_fill(rect, radial);
    EXPECT_EQ(r.style.fill, Fill::Radial360);  // left to the shader, quad whole
    EXPECT_EQ(r.rect.max.x, rect.max.x);
}

// The frame's steps add up to no more than the frame, each is its own (CPU
// time within wall time), and the steps that ran took some time.
TEST(Renderer, FrameStepsAccountForTheFramesTime) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    s.box("Crate", Vec3(0.0f, 1.0f, 0.0f), Vec3(2.0f), Vec4(0.8f, 0.6f, 0.2f, 1.0f));
    s.step();
    const auto start = std::chrono::steady_clock::now();
    s.renderer->render();
    const double frame_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const render::FrameStats::Steps& t = s.renderer->stats().steps;
    double wall = 0.0;
    for (const render::StepTime* step :
         {&t.prepare, &t.gather, &t.meshes, &t.maps, &t.copy, &t.ui}) {
        EXPECT_GE(step->cpu_ms, 0.0f);
        EXPECT_LE(step->cpu_ms, step->wall_ms + 0.5f);  // clock granularity
        wall += step->wall_ms;
    }
    EXPECT_LE(wall, frame_ms + 0.01);
    for (const render::StepTime* step : {&t.prepare, &t.gather, &t.meshes, &t.copy})
        EXPECT_GT(step->wall_ms, 0.0f);
}

TEST(Renderer, ScreenshotIsAPngOfTheLastFrameAndResizeChangesIt) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    s.step();
    const auto dir =
        std::filesystem::temp_directory_path() / ("roadwing_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "frame.png";
    std::string error;
    ASSERT_TRUE(s.renderer->save_screenshot(file, error)) << error;
    render::PngImage png;
    ASSERT_TRUE(render::load_png(file, png, error)) << error;
    EXPECT_EQ(png.width, kW);
    EXPECT_EQ(png.height, kH);
    EXPECT_EQ(png.pixels, s.renderer->read_pixels().pixels);

    EXPECT_FALSE(s.renderer->save_screenshot(dir / "no" / "such" / "dir.png", error));
    EXPECT_NE(error.find("dir.png"), std::string::npos);

    s.renderer->set_output_size(200, 100);
    s.step();
    EXPECT_EQ(s.renderer->read_pixels().width, 200);
    EXPECT_EQ(s.renderer->read_pixels().height, 100);
    std::filesystem::remove_all(dir);
}

// The frame is composed in the window's own framebuffer, whose content a swap
// may destroy; a screenshot still reads the frame as drawn, overlay included,
// at the size it was drawn at.
TEST(Renderer, ScreenshotKeepsTheLastFrameWhateverTheWindowBufferHoldsAfterIt) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    render::QuadStyle red;
    red.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    s.renderer->overlay().quad({{10.0f, 10.0f}, {60.0f, 40.0f}}, red);
    s.step();
    const render::RgbaImage shown = s.renderer->read_pixels();
    ASSERT_EQ(shown.width, kW);
    // The red quad (y up from the bottom) is in the picture over the ground.
    EXPECT_GT(dominated(shown, 0, 12, kH - 38, 58, kH - 12), 40 * 20);
    for (int level : {0, 5}) {
        SCOPED_TRACE(level);
        s.renderer->set_quality_level(level);
        s.renderer->overlay().quad({{10.0f, 10.0f}, {60.0f, 40.0f}}, red);
        s.step();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        s.renderer->set_output_size(100, 50);  // not drawn yet
        const render::RgbaImage img = s.renderer->read_pixels();
        ASSERT_EQ(img.width, kW);
        ASSERT_EQ(img.height, kH);
        EXPECT_EQ(dominated(img, 0, 0, 0, kW, kH), dominated(shown, 0, 0, 0, kW, kH));
        // Sky on top, not the magenta left in the window's buffer.
        const Vec4 top = mean(img, 0, 0, kW, 10);
        EXPECT_GT(top.b, top.g * 0.9f);
        EXPECT_GT(top.g, 0.2f);
        EXPECT_EQ(img.pixels, s.renderer->read_pixels().pixels);  // reading changes nothing
        s.renderer->set_output_size(kW, kH);
    }
}

TEST(Renderer, FollowsThePlatformsDisplaySettingsWhenTheyChange) {
    RenderScene s;
    REQUIRE_GL(s);
    engine::TestPlatform platform;
    render::DisplaySettings display;
    std::vector<int> vsyncs;
    auto set_vsync = [&](int n) { vsyncs.push_back(n); };
    EXPECT_TRUE(display.follow(platform, *s.renderer, set_vsync));  // the first call applies
    platform.set_quality_level(1);
    platform.set_vsync(0);
    EXPECT_TRUE(display.follow(platform, *s.renderer, set_vsync));
    EXPECT_EQ(s.renderer->quality_level(), 1);
    EXPECT_EQ(vsyncs.back(), 0);
    const std::size_t calls = vsyncs.size();
    EXPECT_FALSE(display.follow(platform, *s.renderer, set_vsync));  // nothing changed
    EXPECT_EQ(vsyncs.size(), calls);
    platform.set_quality_level(3, false);
    EXPECT_TRUE(display.follow(platform, *s.renderer, set_vsync));
    EXPECT_EQ(s.renderer->quality_level(), 3);
}

TEST(ScreenProjection, AgreesWithTheRenderersMatricesAndRoundTrips) {
    testing_support::EngineFixture f;
    auto& o = f.eng.create_object("Cam");
    o.transform().set_position(Vec3(3.0f, 5.0f, -7.0f));
    o.transform().set_euler_angles(Vec3(15.0f, 30.0f, 0.0f));
    auto& cam = o.add_component<engine::Camera>();
    cam.field_of_view = 50.0f;
    const engine::Vec2 screen(640.0f, 360.0f);
    const auto pose = engine::trs(o.transform().position(), o.transform().rotation(), Vec3(1.0f));
    const engine::Mat4 vp =
        glm::perspective(glm::radians(cam.field_of_view), screen.x / screen.y, 0.3f, 1000.0f) *
        render::gl_view_matrix(pose);
    for (const Vec3 p :
         {Vec3(3.0f, 4.0f, 10.0f), Vec3(20.0f, 0.0f, 30.0f), Vec3(-5.0f, 8.0f, 5.0f)}) {
        const auto px = engine::world_to_screen(cam, p, screen);
        ASSERT_TRUE(px.has_value());
        const Vec4 clip = vp * Vec4(p, 1.0f);
        const engine::Vec2 expected =
            (engine::Vec2(clip) / clip.w * 0.5f + engine::Vec2(0.5f)) * screen;
        EXPECT_NEAR(px->x, expected.x, 0.05f);
        EXPECT_NEAR(px->y, expected.y, 0.05f);
        // Back through the same pixel: the ray passes through the point.
        const engine::Ray ray = engine::screen_to_world_ray(cam, *px, screen);
        const Vec3 to_p = p - ray.origin;
        const float along = glm::dot(to_p, ray.direction);
        EXPECT_NEAR(glm::length(to_p - ray.direction * along), 0.0f, 1e-3f * along);
    }
    // Behind the camera there is no screen position.
    EXPECT_FALSE(
        engine::world_to_screen(cam, o.transform().position() - o.transform().forward(), screen)
            .has_value());
    // The middle of the screen looks straight ahead.
    const engine::Ray mid = engine::screen_to_world_ray(cam, screen * 0.5f, screen);
    EXPECT_NEAR(glm::dot(mid.direction, o.transform().forward()), 1.0f, 1e-5f);
}

TEST(GlView, ConvertsTheLeftHandedWorldIntoGlEyeSpace) {
    // A camera at the origin with no rotation looks along world +Z: a point in
    // front lands on GL's -Z axis; right stays +X and up stays +Y.
    const engine::Mat4 v = render::gl_view_matrix(engine::Mat4(1.0f));
    const Vec4 front = v * Vec4(0.0f, 0.0f, 5.0f, 1.0f);
    EXPECT_NEAR(front.z, -5.0f, 1e-5f);
    const Vec4 right = v * Vec4(1.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(right.y, 2.0f, 1e-5f);
    // Turned 90 degrees right (yaw), the camera looks along world +X.
    const auto pose =
        engine::trs(Vec3(0.0f, 1.0f, 0.0f), engine::euler(0.0f, 90.0f, 0.0f), Vec3(1.0f));
    const Vec4 ahead = render::gl_view_matrix(pose) * Vec4(10.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ahead.z, -10.0f, 1e-4f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
}

}  // namespace

namespace {

// What the window's back buffer holds now (before the swap).
render::RgbaImage window_pixels() {
    return render::read_framebuffer(0, kW, kH);
}

}  // namespace

// At full scale without multisampling the 3D view goes straight into the
// window; the screenshot, which cannot read the window after the swap, draws
// it again and must show what the window showed, and what the offscreen path
// shows. Scaled or multisampled levels keep the copy. The window's pixel
// format is not the offscreen image's: the driver may round a channel the
// other way at a rare pixel (one level of one pixel here).
TEST_F(RendererOnMinimapStreet,
       AtFullScaleTheViewGoesStraightToTheWindowAndScreenshotsShowTheSame) {
    auto& [view, map] = street;
    map.view = &view;
    // Scaled levels (0, 1) and multisampled ones (anti-aliasing on) draw
    // offscreen and copy.
    struct Way {
        int level;
        int samples;
    };
    for (const Way way : {Way{0, -1}, Way{1, -1}, Way{4, 2}, Way{5, 4}}) {
        s.renderer->set_quality_level(way.level);
        s.renderer->set_anti_aliasing(way.samples);
        s.step();
        EXPECT_FALSE(s.renderer->stats().direct_to_window)
            << "level " << way.level << " samples " << way.samples;
    }
    s.renderer->set_anti_aliasing(-1);
    s.renderer->set_quality_level(5);
    s.step();
    EXPECT_TRUE(s.renderer->stats().direct_to_window) << "level 5, its own anti-aliasing";
    s.renderer->set_quality_level(2);
    s.step();
    EXPECT_TRUE(s.renderer->stats().direct_to_window) << "level 2";
    s.renderer->set_quality_level(3);
    s.step();
    ASSERT_TRUE(s.renderer->stats().direct_to_window);
    const render::RgbaImage shown = window_pixels();
    EXPECT_EQ(differing_pixels(s.renderer->read_pixels(), shown, 1), 0);
    EXPECT_GT(map_centre_and_rim(s).first.r, 0.5f) << "the map's crate in the screenshot";
    s.step();
    EXPECT_EQ(differing_pixels(window_pixels(), shown), 0) << "the next frame, the same";

    s.renderer->set_direct_to_window(false);
    s.step();
    EXPECT_FALSE(s.renderer->stats().direct_to_window);
    const render::RgbaImage copied = window_pixels();
    EXPECT_EQ(differing_pixels(copied, shown, 1), 0);
    EXPECT_EQ(differing_pixels(s.renderer->read_pixels(), copied), 0);
}

// A scroll view's content is clipped to its viewport: upright quads are cut
// to the clip on the CPU (so they share calls), turned ones keep the scissor.
// Either way a clipped command shows exactly what the scissor box (the clip
// widened to whole pixels) keeps: the unclipped picture inside it, the
// picture without the command outside, to the pixel.
TEST(Renderer, ClippedCommandsShowExactlyWhatTheScissorBoxKeeps) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    const render::PixelRect clip{{40.3f, 30.6f}, {170.2f, 95.5f}};
    const int box_x0 = 40, box_x1 = 171, box_y0 = 30, box_y1 = 96;  // from the bottom
    auto command = [](render::PixelRect rect) {
        render::OverlayCommand c;
        c.rect = rect;
        c.quad.color = Vec4(0.9f, 0.3f, 0.8f, 0.9f);
        return c;
    };
    struct Case {
        const char* what;
        render::OverlayCommand c;
    };
    std::vector<Case> cases;
    {
        render::OverlayCommand c = command({{10.0f, 20.0f}, {250.0f, 110.0f}});
        c.kind = render::OverlayCommand::Label;
        c.text = "A LINE SCROLLED HALF OUT OF ITS VIEW";
        c.text_style.size = 22;
        c.text_style.color = Vec4(1.0f, 1.0f, 0.2f, 1.0f);
        c.text_style.align = render::TextAlign::MiddleCenter;
        c.text_style.wrap = true;
        cases.push_back({"a wrapped label", c});
    }
    cases.push_back({"a plain panel", command({{20.5f, 10.25f}, {120.75f, 60.5f}})});
    {
        render::OverlayCommand c = command({{100.0f, 40.0f}, {220.0f, 160.0f}});
        c.quad.texture = "lucky_wheel";
        c.quad.color = Vec4(1.0f);
        cases.push_back({"an image", c});
    }
    {
        render::OverlayCommand c = command({{30.0f, 60.0f}, {110.0f, 140.0f}});
        c.quad.fill = render::Fill::Radial360;
        c.quad.fill_amount = 0.7f;
        cases.push_back({"a radial fill", c});
    }
    {
        render::OverlayCommand c = command({{10.0f, 10.0f}, {200.0f, 50.0f}});
        c.quad.fill = render::Fill::Vertical;
        c.quad.fill_amount = 0.6f;
        c.quad.texture = "lucky_wheel";
        cases.push_back({"a straight fill of an image", c});
    }
    {
        render::OverlayCommand c = command({{60.0f, 20.0f}, {200.0f, 110.0f}});
        c.quad.turn = 0.4f;
        cases.push_back({"a turned panel (scissored)", c});
    }
    s.step();
    const render::RgbaImage bare = s.renderer->read_pixels();
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        s.renderer->overlay().add(k.c);
        s.step();
        const render::RgbaImage whole = s.renderer->read_pixels();
        ASSERT_GT(differing_pixels(whole, bare), 200) << "the command shows";
        k.c.clipped = true;
        k.c.clip = clip;
        s.renderer->overlay().add(k.c);
        s.step();
        const render::RgbaImage cut = s.renderer->read_pixels();
        int wrong_inside = 0, wrong_outside = 0, shown_inside = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int up = kH - 1 - y;  // rows of the image are top first
                const bool inside = x >= box_x0 && x < box_x1 && up >= box_y0 && up < box_y1;
                const Vec4 want = inside ? whole.at(x, y) : bare.at(x, y);
                (inside ? wrong_inside : wrong_outside) += cut.at(x, y) != want;
                shown_inside += inside && whole.at(x, y) != bare.at(x, y);
            }
        }
        EXPECT_GT(shown_inside, 50) << "part of the command lies inside the clip";
        EXPECT_EQ(wrong_inside, 0);
        EXPECT_EQ(wrong_outside, 0);
    }
}

// Label images share atlas pages. One-off strings that fill more than a page
// open more; once they have left the cache the pages are packed anew, and a
// label shown all along looks as it did before, to the pixel.
TEST(Renderer, ALabelShownAllAlongLooksTheSameAfterTheAtlasIsPackedAnew) {
    RenderScene s;
    REQUIRE_GL(s);
    s.build_street();
    render::TextStyle t;
    t.size = 20;
    t.color = Vec4(1.0f, 1.0f, 0.2f, 1.0f);
    auto show_kept = [&] {
        s.renderer->overlay().text({{10.0f, 10.0f}, {300.0f, 40.0f}}, "KEPT 12345", t);
    };
    show_kept();
    s.step();
    const render::RgbaImage first = s.renderer->read_pixels();
    render::TextStyle big;
    big.size = 64;
    big.wrap = false;
    for (int i = 0; i < 40; ++i) {
        show_kept();
        s.renderer->overlay().text({{0.0f, 100.0f}, {320.0f, 180.0f}},
                                   "FILLER " + std::to_string(1000 + i) + " WWWWWW", big);
        s.step();
    }
    EXPECT_GE(s.renderer->text_atlas_pages(), 2u);
    for (int i = 0; i < 200; ++i) {
        show_kept();
        s.step();
    }
    EXPECT_EQ(s.renderer->cached_text_count(), 1u);
    EXPECT_EQ(s.renderer->text_atlas_pages(), 1u);
    EXPECT_EQ(differing_pixels(first, s.renderer->read_pixels()), 0);
}
