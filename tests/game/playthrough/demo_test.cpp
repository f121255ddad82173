// The headless demo that `make run` plays without a display, run as a first
// run of the game: it must reach its end and quit, every expectation met.
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

TEST_F(Playthrough, TheHeadlessDemoPlaysToItsEnd) {
    ASSERT_TRUE(launch(0, std::nullopt));
    const engine::ConsoleResult r =
        game->console().run_file((fs::path(ROADWING_SOURCE_DIR) / "scripts" / "demo.rw").string());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_TRUE(r.quit) << "the demo ends by quitting";
    EXPECT_TRUE(game->quit_requested());
    // It went through the menu into a level and finished it by driving through
    // both of its checkpoints (50 each) to the drop-off (500).
    EXPECT_EQ(coins(), 600);
    std::vector<std::string> scenes;
    for (const auto& rec : records("scene"))
        scenes.push_back(rec.value("name", ""));
    EXPECT_EQ(scenes, (std::vector<std::string>{"First", "Menu", "Level1"}));
}

}  // namespace
}  // namespace playthrough
