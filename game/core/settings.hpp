#pragma once
// Values set per build: addresses the game opens, its product name and package
// identifier. Loaded from assets/config/game.json by the app; the defaults here
// are the shipped values, so tests and tools see the same game.
#include <filesystem>
#include <string>

namespace game {

struct GameSettings {
    std::string product_name = "Roadwing";
    std::string package_id = "com.roadwing.game";
    // The store's details page up to and including its query key.
    std::string store_page_prefix = "https://apps.roadwing.example/store/apps/details?id=";
    std::string privacy_policy_url = "https://roadwing.example/privacy";
    std::string terms_url = "https://roadwing.example/terms";

    // The settings of this run (the app loads them before the first scene).
    static GameSettings& current();
    // Reads FILE over the defaults; false with a message naming file and key.
    static bool load(const std::filesystem::path& file, GameSettings& out, std::string& error);
};

}  // namespace game
