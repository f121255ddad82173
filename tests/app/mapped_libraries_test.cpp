// What a headless run maps: none of the video-decoding, windowing, font or GL
// libraries, which the window and video modules bring only when opened. Read
// from the process's own map, so this program must open neither module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "engine/core/engine.hpp"
#include "engine/video/video_player.hpp"

namespace {

namespace fs = std::filesystem;

// The libraries below that this process has mapped.
std::vector<std::string> mapped_of(const std::vector<std::string>& libraries) {
    std::ifstream in("/proc/self/maps");
    const std::string maps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(maps.find("libstdc++"), std::string::npos) << "the map could not be read";
    std::vector<std::string> found;
    for (const std::string& lib : libraries)
        if (maps.find("/" + lib) != std::string::npos) found.push_back(lib);
    return found;
}

const std::vector<std::string> kVideo = {"libavcodec.so", "libavformat.so", "libavutil.so",
                                         "libswscale.so"};
const std::vector<std::string> kWindow = {"libSDL2-2.0.so", "libSDL2_ttf-2.0.so", "libepoxy.so",
                                          "libGL.so",       "libGLX.so",          "libEGL.so",
                                          "libfreetype.so", "libX11.so",          "libasound.so"};

struct HeadlessRun : ::testing::Test {
    fs::path data = fs::temp_directory_path() /
                    ("roadwing-maps-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override { fs::remove_all(data); }

    std::unique_ptr<app::GameApp> start(int scene) {
        app::GameOptions o;
        o.headless = true;
        o.data_dir = data;
        o.scene = scene;
        o.chapter = 1;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        auto game = std::make_unique<app::GameApp>(o);
        std::string error;
        EXPECT_EQ(game->start(error), 0) << error;
        game->engine().events().set_recording(true);
        return game;
    }
};

TEST_F(HeadlessRun, TheGameplaySceneMapsNoVideoWindowFontOrGlLibrary) {
    auto game = start(2);
    game->run_frames(30);
    EXPECT_EQ(game->engine().active_scene()->name(), "Level1");
    EXPECT_EQ(mapped_of(kVideo), std::vector<std::string>{});
    EXPECT_EQ(mapped_of(kWindow), std::vector<std::string>{});
}

// The first scene plays its logo headless for the logo's length, read from
// the file's header: still nothing of the decoder is mapped.
TEST_F(HeadlessRun, TheLogoPlaysHeadlessWithoutTheDecodingLibraries) {
    auto game = start(0);
    game->run_frames(60);
    ASSERT_NE(game->video(), nullptr);
    EXPECT_TRUE(game->video()->is_playing());
    EXPECT_NEAR(game->video()->info().duration, 2.5, 0.05);
    game->run_frames(140);
    std::vector<std::string> ends;
    for (const auto& e : game->engine().events().of_kind("video"))
        if (e["op"] == "ended") ends.push_back(e["reason"]);
    EXPECT_EQ(ends, std::vector<std::string>{"finished"});
    EXPECT_EQ(mapped_of(kVideo), std::vector<std::string>{});
    EXPECT_EQ(mapped_of(kWindow), std::vector<std::string>{});
}

}  // namespace
