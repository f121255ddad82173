#include "game/core/settings.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

namespace game {

GameSettings& GameSettings::current() {
    static GameSettings settings;
    return settings;
}

bool GameSettings::load(const std::filesystem::path& file, GameSettings& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": expected a JSON object";
        return false;
    }
    GameSettings s = out;
    struct Key {
        const char* name;
        std::string* value;
    };
    const Key keys[] = {{"product_name", &s.product_name},
                        {"package_id", &s.package_id},
                        {"store_page_prefix", &s.store_page_prefix},
                        {"privacy_policy_url", &s.privacy_policy_url},
                        {"terms_url", &s.terms_url}};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const Key& k : keys) {
            if (it.key() != k.name) continue;
            known = true;
            if (!it->is_string()) {
                error = file.string() + ": " + it.key() + ": expected a string";
                return false;
            }
            *k.value = it->get<std::string>();
        }
        if (!known) {
            error = file.string() + ": unknown key '" + it.key() + "'";
            return false;
        }
    }
    out = s;
    return true;
}

}  // namespace game
