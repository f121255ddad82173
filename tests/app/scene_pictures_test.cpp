// The shipped scenes as a player sees them, rendered offscreen: the first
// scene's consent dialog and a level of chapter 1 with the car on the street.
// Broad checks only (where sky, ground and the dialog are), never exact pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/game_app.hpp"
#include "app/render/renderer.hpp"
#include "app/window/window.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/app/render/test_context.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Vec4;

constexpr int kW = 640;
constexpr int kH = 360;

Vec4 mean(const render::RgbaImage& img, int x0, int y0, int x1, int y1) {
    Vec4 sum{0.0f};
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += img.at(x, y);
            ++n;
        }
    }
    return sum / static_cast<float>(std::max(1, n));
}

// How many distinct colours (in coarse steps) a picture holds.
int colour_count(const render::RgbaImage& img) {
    std::vector<bool> seen(4096, false);
    int count = 0;
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        const int key =
            (img.pixels[i] >> 4) << 8 | (img.pixels[i + 1] >> 4) << 4 | (img.pixels[i + 2] >> 4);
        if (!seen[key]) {
            seen[key] = true;
            ++count;
        }
    }
    return count;
}

struct ScenePictures : ::testing::Test {
    fs::path data;
    std::unique_ptr<window::Window> win;
    std::unique_ptr<app::GameApp> game;
    std::unique_ptr<render::Renderer> renderer;

    void SetUp() override {
        data = fs::temp_directory_path() /
               ("roadwing-pictures-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override {
        renderer.reset();
        game.reset();
        win.reset();
        fs::remove_all(data);
    }
    // false (the test skips) when this machine gives no GL context offscreen.
    bool open(int scene, std::optional<int> chapter, std::string& why) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window::WindowOptions wo;
        wo.width = kW;
        wo.height = kH;
        wo.hidden = true;
        wo.vsync = 0;
        wo.gles = testing_support::gles_run();
        std::string error;
        win = window::Window::open(wo, error);
        if (!win) {
            why = "no GL context from the offscreen driver: " + error;
            return false;
        }
        app::GameOptions o;
        o.headless = true;  // the manual clock; the picture comes from our renderer
        o.data_dir = data;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        o.scene = scene;
        o.chapter = chapter;
        game = std::make_unique<app::GameApp>(o);
        EXPECT_EQ(game->start(error), 0) << error;
        render::RendererOptions ro;
        ro.assets_dir = o.assets;
        ro.materials = &game->materials();
        ro.width = kW;
        ro.height = kH;
        ro.quality_level = 2;
        renderer = render::Renderer::create(game->engine(), ro, error);
        EXPECT_TRUE(renderer) << error;
        game->ui().set_screen_size(kW, kH);
        return renderer != nullptr;
    }
};

TEST_F(ScenePictures, TheFirstSceneShowsTheConsentDialogOverADarkBackground) {
    std::string why;
    if (!open(0, std::nullopt, why)) GTEST_SKIP() << why;
    game->engine().remove_system(*renderer);
    game->run_frames(200);  // past the logo
    game->engine().add_system(*renderer);
    game->run_frames(2);
    const render::RgbaImage img = renderer->read_pixels();
    ASSERT_EQ(img.width, kW);
    const Vec4 corner = mean(img, 0, 0, 40, 40);
    const Vec4 panel = mean(img, kW / 2 - 60, kH / 2 - 80, kW / 2 + 60, kH / 2 - 60);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.6f) << "dark backdrop";
    EXPECT_GT(panel.r + panel.g + panel.b, 2.4f) << "light dialog panel";
    EXPECT_GT(colour_count(img), 8) << "text and buttons, not one colour";
}

TEST_F(ScenePictures, ALevelShowsSkyAboveAndStreetBelow) {
    std::string why;
    if (!open(2, 1, why)) GTEST_SKIP() << why;
    // The frames before the picture need no drawing: the renderer sits out.
    game->engine().remove_system(*renderer);
    game->run_frames(130);  // loading display, then the objective dialog
    ASSERT_EQ(game->console().execute("press Ok_dailoug_pressed").status, 0);
    game->run_frames(60 * 14);  // the opening and the car placed behind the camera rig
    game->engine().add_system(*renderer);
    game->run_frames(2);
    const render::RgbaImage img = renderer->read_pixels();
    // Just below the HUD's goal line, which covers the top centre (rows 10..46).
    const Vec4 sky = mean(img, kW / 2 - 100, 52, kW / 2 + 100, 88);
    const Vec4 ground = mean(img, kW / 2 - 100, kH - 60, kW / 2 + 100, kH - 20);
    EXPECT_GT(sky.b, sky.r) << "a blue sky at the top";
    EXPECT_GT(sky.b, 0.45f);
    EXPECT_LT(ground.b - ground.r, 0.15f) << "grey or brown ground at the bottom, not sky";
    EXPECT_GT(colour_count(img), 40) << "a city, not a flat picture";
}

// Leaving out what the street's buildings hide must not change a pixel:
// the same frames drawn with and without it, along a drive through the
// level with turns.
TEST_F(ScenePictures, WhatBuildingsHideIsLeftOutWithoutChangingTheLevelsPicture) {
    std::string why;
    if (!open(2, 1, why)) GTEST_SKIP() << why;
    game->engine().remove_system(*renderer);
    game->run_frames(130);
    ASSERT_EQ(game->console().execute("press Ok_dailoug_pressed").status, 0);
    game->run_frames(60 * 14);
    int occluded = 0;
    ASSERT_EQ(game->console().execute("axis Vertical 1").status, 0);
    for (const char* leg : {"axis Horizontal 0", "axis Horizontal 0.8", "axis Horizontal 0",
                            "axis Horizontal -0.8", "axis Horizontal 0"}) {
        SCOPED_TRACE(leg);
        ASSERT_EQ(game->console().execute(leg).status, 0);
        game->run_frames(75);
        // This level redraws the minimap every other frame and shows each
        // map from the frame after, and the renderer's first frames see the
        // static meshes settle (the map redrawn from its tiles): three frames
        // first, so that both pictures show a map of this moment.
        for (int i = 0; i < 3; ++i)
            renderer->render();
        renderer->set_occlusion_culling(true);
        renderer->render();
        occluded += renderer->stats().meshes_occluded;
        const render::RgbaImage with = renderer->read_pixels();
        renderer->set_occlusion_culling(false);
        renderer->render();
        const render::RgbaImage without = renderer->read_pixels();
        ASSERT_EQ(with.pixels.size(), without.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < with.pixels.size(); i += 4)
            if (std::memcmp(&with.pixels[i], &without.pixels[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_GT(occluded, 100) << "the street's buildings hide much of the city";
}

}  // namespace
