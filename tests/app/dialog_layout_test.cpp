// The gameplay scene's HUD and each of its dialogs as a player sees them: every
// control and panel lies above the strip banners keep to, and no two texts
// of one view overlap where their glyphs are drawn (measured from the real
// font by the renderer, offscreen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/ad_overlay.hpp"
#include "app/game_app.hpp"
#include "app/render/renderer.hpp"
#include "app/window/window.hpp"
#include "engine/services/local_ad_service.hpp"
#include "engine/ui/axis_button.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "tests/app/render/test_context.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// What the player sees at once: the driving HUD, or one dialog over it.
struct View {
    const char* name;
    std::vector<const char*> shown;  // paths under Canvas
};

const std::vector<View> kViews = {
    {"driving",
     {"mapObject", "DamageBar", "CoinsPanel", "gp_1", "gp_2", "gp_3", "parkingImage",
      "scoredeductionAnim", "TextCheckPoint", "maparrow"}},
    {"objective", {"objective_dailoug"}},
    {"loading", {"loadingScreenObject"}},
    {"pause", {"pause_dailoug"}},
    {"failed", {"level_fail"}},
    {"result", {"LevelCompleteCanvas/ResultPanel"}},
    {"rate us", {"LevelCompleteCanvas/rate_us_dialoug"}},
    {"complete", {"LevelCompleteCanvas/level_complete"}},
    {"next ride", {"LevelCompleteCanvas/next_dialogue"}},
    {"no rewards", {"Norewardspanel"}},
    {"advert loading", {"_AdsAreLoading"}},
};

GameObject* at_path(GameObject& from, const std::string& path) {
    GameObject* o = &from;
    std::size_t start = 0;
    while (o && start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        GameObject* next = nullptr;
        for (const auto& c : o->children())
            if (c->name == name) next = c.get();
        o = next;
        start = end + 1;
    }
    return o;
}

// The longest texts the game puts into the labels it fills in.
void fill_texts(GameObject& canvas) {
    const std::pair<const char*, const char*> texts[] = {
        {"objective_dailoug/ObjectivePanel/ObjectiveText",
         "Pick up the passenger by the railway station and take them to the market hall."},
        {"LevelCompleteCanvas/ResultPanel/LevelNo", "10"},
        {"LevelCompleteCanvas/ResultPanel/LetterTyping_Coins", "1500"},
        {"LevelCompleteCanvas/level_complete/Panel/Coins", "1500"},
        {"CoinsPanel/CoinsText", "99999"},
    };
    for (const auto& [path, text] : texts) {
        GameObject* o = at_path(canvas, path);
        ASSERT_NE(o, nullptr) << path;
        o->get_component<engine::Text>()->set_text(text);
    }
}

// Hides every HUD part and dialog, then shows the view's objects, whatever
// lies on the way to them and everything below them (the helicopter's
// controls excepted: they take the steering's place).
void show_only(GameObject& canvas, const View& view) {
    std::function<void(GameObject&)> show_all = [&](GameObject& o) {
        if (o.name == "FlyingControls") return;
        o.set_active(true);
        for (const auto& c : o.children())
            show_all(*c);
    };
    for (const auto& c : canvas.children())
        c->set_active(false);
    if (GameObject* complete = at_path(canvas, "LevelCompleteCanvas"))
        for (const auto& c : complete->children())
            c->set_active(false);
    for (const char* path : view.shown) {
        GameObject* o = at_path(canvas, path);
        ASSERT_NE(o, nullptr) << path;
        for (GameObject* up = o->parent(); up && up != &canvas; up = up->parent())
            up->set_active(true);
        show_all(*o);
    }
}

bool is_control(const GameObject& o) {
    return o.get_component<engine::Selectable>() || o.get_component<engine::AxisButton>();
}

struct DialogLayout : ::testing::Test {
    fs::path data;
    std::unique_ptr<app::GameApp> game;
    GameObject* canvas = nullptr;

    void SetUp() override {
        data = fs::temp_directory_path() /
               ("roadwing-dialogs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(data);
    }
    // The gameplay scene by default: the level set up, its objective up.
    void start(int scene = 2, std::optional<int> chapter = 1, int frames = 130) {
        app::GameOptions o;
        o.headless = true;
        o.data_dir = data;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        o.scene = scene;
        o.chapter = chapter;
        game = std::make_unique<app::GameApp>(o);
        std::string error;
        ASSERT_EQ(game->start(error), 0) << error;
        game->run_frames(frames);
        if (scene != 2) return;
        canvas = game->engine().find("Canvas");
        ASSERT_NE(canvas, nullptr);
    }
    // Shows only `view`, then lets its panels slide, pop and fade into place (their
    // motion runs on real time, a second at most).
    void show_settled(const View& view) {
        ASSERT_NO_FATAL_FAILURE(show_only(*canvas, view));
        game->run_frames(60);
    }
    // Every control and panel laid out now lies above the banner strip.
    void expect_clear_of_banners(int w, int h, int& controls) {
        game->ui().set_screen_size(w, h);
        const float strip = engine::LocalAdService::banner_strip_height(static_cast<float>(w),
                                                                        static_cast<float>(h));
        for (const engine::UiElement& e : game->ui().layout()) {
            if (!e.object || e.world_space) continue;
            const bool panel = e.object->name == "Panel" || e.object->name == "ResultPanel";
            if (!panel && !is_control(*e.object)) continue;
            controls += panel ? 0 : 1;
            EXPECT_GE(e.screen.min.y, strip - 0.5f)
                << e.object->path() << " reaches into the banner strip";
            EXPECT_LE(e.screen.max.y, static_cast<float>(h) + 0.5f)
                << e.object->path() << " leaves the screen";
        }
    }
};

// No two of the last frame's texts ink the same pixels.
void expect_no_overlap(const std::vector<render::Renderer::DrawnLabel>& labels) {
    EXPECT_GE(labels.size(), 2u) << "the view's texts were drawn";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const render::PixelRect& a = labels[i].ink;
            const render::PixelRect& b = labels[j].ink;
            const float dx = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
            const float dy = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
            EXPECT_FALSE(dx > 0.0f && dy > 0.0f)
                << '"' << labels[i].text << "\" and \"" << labels[j].text << "\" overlap by " << dx
                << " x " << dy << " px";
        }
    }
}

constexpr int kW = 1280, kH = 720;

// An offscreen window and a renderer for `game`, or nullptr (the test skips)
// where this machine has no GL.
struct Offscreen {
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;
    std::string why;
    bool open_window() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window::WindowOptions wo;
        wo.width = kW;
        wo.height = kH;
        wo.hidden = true;
        wo.vsync = 0;
        wo.gles = testing_support::gles_run();
        win = window::Window::open(wo, why);
        return win != nullptr;
    }
    bool attach(app::GameApp& game) {
        render::RendererOptions ro;
        ro.assets_dir = fs::path(ROADWING_SOURCE_DIR) / "assets";
        ro.materials = &game.materials();
        ro.width = kW;
        ro.height = kH;
        ro.quality_level = 0;
        renderer = render::Renderer::create(game.engine(), ro, why);
        game.ui().set_screen_size(kW, kH);
        return renderer != nullptr;
    }
    ~Offscreen() { renderer.reset(); }
};

TEST_F(DialogLayout, EveryControlAndPanelLiesAboveTheBannerStrip) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Screen {
        int w, h;
    };
    // 16:9, 16:10, a 20:9 phone and a 4:3 tablet.
    for (const Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{1280, 800},
                           Screen{2400, 1080}, Screen{1024, 768}}) {
        for (const View& view : kViews) {
            SCOPED_TRACE(fmt::format("{} at {} x {}", view.name, s.w, s.h));
            ASSERT_NO_FATAL_FAILURE(show_settled(view));
            int controls = 0;
            expect_clear_of_banners(s.w, s.h, controls);
            if (std::string(view.name) == "driving") {
                EXPECT_GE(controls, 7) << "the pedals, the steering, the horn, pause, camera";
            }
        }
    }
}

TEST_F(DialogLayout, NoTwoTextsOfAViewOverlap) {
    Offscreen gl;
    if (!gl.open_window()) GTEST_SKIP() << "no GL context from the offscreen driver: " << gl.why;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(gl.attach(*game)) << gl.why;
    // Only the settled picture of each view is looked at: the frames that settle
    // it are not drawn (each is a whole software-rendered frame).
    game->engine().remove_system(*gl.renderer);
    ASSERT_NO_FATAL_FAILURE(fill_texts(*canvas));
    // A banner as the level shows one (started here: the first scene would
    // have started the service), drawn with each view.
    ASSERT_NE(game->ads(), nullptr);
    engine::LocalAdService& service = *game->ads();
    service.initialize(true);
    game->run_frames(60);
    service.show_banner(service.create_banner_view(0), 12);
    game->run_frames(60);
    ASSERT_FALSE(service.visible_banners().empty());
    app::AdOverlayView ads(service);

    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        ASSERT_NO_FATAL_FAILURE(show_settled(view));
        ads.draw(gl.renderer->overlay(), kW, kH, game->engine().time().unscaled_time);
        gl.renderer->render();
        expect_no_overlap(gl.renderer->drawn_labels());
    }
}

// The damage bar reads as one: an intact car's is empty (no red), and each hit
// fills a quarter more of it with red from the left.
TEST_F(DialogLayout, TheDamageBarStartsEmptyAndFillsRedFromTheLeft) {
    Offscreen gl;
    if (!gl.open_window()) GTEST_SKIP() << "no GL context from the offscreen driver: " << gl.why;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(gl.attach(*game)) << gl.why;
    ASSERT_NO_FATAL_FAILURE(show_only(*canvas, kViews.front()));
    auto& controller = game::Gameplay_Script_Handler::_instance;
    ASSERT_TRUE(controller);
    // The bar's inside: 292 x 26 units centred 170 in from the left, 275 down.
    const auto red = [&](int x0, int x1) {
        const render::RgbaImage img = gl.renderer->read_pixels();
        int n = 0;
        for (int y = 270; y < 281; ++y)
            for (int x = x0; x < x1; ++x) {
                const engine::Vec4 c = img.at(x, y);
                if (c.r > 0.6f && c.g < 0.35f && c.b < 0.35f) ++n;
            }
        return n > (x1 - x0) * 11 / 2;  // most of the patch
    };
    struct Case {
        int hits;
        bool left, right;  // red in the bar's first and last quarters
    };
    int hits = 0;
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{4, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.hits << " hits");
        for (; hits < c.hits; ++hits)
            controller->DisplayHitText();
        gl.renderer->render();
        EXPECT_EQ(red(32, 90), c.left);
        EXPECT_EQ(red(250, 308), c.right);
    }
}

// The consent dialog of the first scene and the menu, as they come up.
TEST_F(DialogLayout, TheConsentDialogAndTheMenuReadRightToo) {
    Offscreen gl;
    const bool drawn = gl.open_window();
    struct Case {
        const char* name;
        int scene;
        int frames;
    };
    // The menu past its 2 s loading overlay, its main menu up.
    for (const Case c : {Case{"consent", 0, 200}, Case{"menu", 1, 200}}) {
        SCOPED_TRACE(c.name);
        gl.renderer.reset();  // it belongs to the game it draws
        game.reset();
        ASSERT_NO_FATAL_FAILURE(start(c.scene, std::nullopt, c.frames));
        int controls = 0;
        expect_clear_of_banners(kW, kH, controls);
        EXPECT_GE(controls, 2);
        if (!drawn) continue;
        ASSERT_TRUE(gl.attach(*game)) << gl.why;
        gl.renderer->render();
        expect_no_overlap(gl.renderer->drawn_labels());
    }
    if (!drawn) GTEST_SKIP() << "laid out only; no GL context offscreen: " << gl.why;
}

}  // namespace
