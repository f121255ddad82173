/*
 * Keeps one settings object for the whole process and fills such an object from a JSON file.
 * Loading edits a copy and assigns it to the result only after each key has passed, so a failed
 * load leaves the caller's values untouched.
 */
#include "game/core/settings.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"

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
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j;
    if (!engine::parse_json_text(text.str(), file.string(), j, error)) return false;
    if (!j.is_object()) {
        error = file.string() + ": expected a JSON object";
        return false;
    }
    // Starting from the caller's values keeps those the file omits: a file holding just
    // "product_name" changes that one field.
    GameSettings s = out;
    struct Key {
        const char* name;
        std::string* value;
    };
    // The pointers lead into the copy `s`, not into `out`. A new setting needs a row here, or its
    // key is refused as unknown.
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
                error = file.string() + ": " + engine::printable(it.key(), 60, false) +
                        ": expected a string";
                return false;
            }
            *k.value = it->get<std::string>();
        }
        if (!known) {
            error =
                file.string() + ": unknown key '" + engine::printable(it.key(), 60, false) + "'";
            return false;
        }
    }
    out = s;
    return true;
}

}  // namespace game
