/*
 * Turns a JSON document of named materials into library entries. load_file reads the whole file
 * and passes its text to load_text, which runs parse_material on each entry and gathers the
 * results in a local list. Only when every entry has passed does add() store them, so a rejected
 * document leaves the library as it was. The helpers report a field and a reason, which load_text
 * joins with the source and material name into one message.
 */
#include "engine/graphics/material.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Reads [r, g, b] or [r, g, b, a] with every entry a number in 0..16 (HDR
// glow colours may exceed 1). False with `why` set otherwise.
bool read_color(const json& j, int min_n, int max_n, Vec4& out, std::string& why) {
    // The upper limit also bounds the writes below: `out` has four components, so max_n must not
    // exceed 4.
    if (!j.is_array() || static_cast<int>(j.size()) < min_n || static_cast<int>(j.size()) > max_n) {
        why = fmt::format("must be an array of {} to {} numbers", min_n, max_n);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            why = fmt::format("entry {} is not a number", i);
            return false;
        }
        const double v = j[i].get<double>();
        // Written as a negated range so that a NaN would fail too.
        if (!(v >= 0.0 && v <= 16.0)) {
            why = fmt::format("entry {} ({}) is outside 0..16", i, v);
            return false;
        }
        // Entries are stored as they pass, so a later failure leaves `out` partly written; callers
        // pass a local for that reason.
        out[static_cast<int>(i)] = static_cast<float>(v);
    }
    return true;
}

// Goes through a scratch Vec4, since read_color fills four components; `out` changes only on
// success.
bool read_rgb(const json& j, Vec3& out, std::string& why) {
    Vec4 c(0.0f, 0.0f, 0.0f, 1.0f);
    if (!read_color(j, 3, 3, c, why)) return false;
    out = Vec3(c);
    return true;
}

// Fields absent from `j` keep the values `m` came with. `field` is set before each check so that a
// failure names the right one. After false, `m` may be half filled and must be dropped.
bool parse_material(const std::string& name, const json& j, Material& m, std::string& field,
                    std::string& why) {
    m.name = name;
    if (!j.is_object()) {
        // An empty field tells load_text to leave the field out of its message.
        field = "";
        why = "must be an object";
        return false;
    }
    static const char* const known[] = {"color",  "emissive",    "texture",
                                        "tiling", "transparent", "sky"};
    // Unknown keys are refused first, so a misspelling such as "colour" is an error and not a
    // silently kept default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known)) {
            field = it.key();
            why = "is not a material field (color, emissive, texture, tiling, transparent, sky)";
            return false;
        }
    }
    if (j.contains("color")) {
        field = "color";
        // Starting at 1 makes a three-number colour opaque, as read_color then leaves alpha alone.
        Vec4 c(1.0f);
        if (!read_color(j["color"], 3, 4, c, why)) return false;
        // read_color allows every entry up to 16, so [1, 1, 1, 2] gets past it and is stopped
        // here.
        if (c.a > 1.0f) {
            why = "alpha must be at most 1";
            return false;
        }
        m.color = c;
    }
    if (j.contains("emissive")) {
        field = "emissive";
        if (!read_rgb(j["emissive"], m.emissive, why)) return false;
    }
    if (j.contains("texture")) {
        field = "texture";
        if (!j["texture"].is_string()) {
            why = "must be a file name";
            return false;
        }
        // The checks look at the text alone: two adjacent dots refuse even "a..b.png", while a
        // subfolder as in "sky/day.png" passes.
        m.texture = j["texture"].get<std::string>();
        // Names stay inside the textures folder.
        if (m.texture.empty() || m.texture.find("..") != std::string::npos ||
            m.texture.front() == '/' || m.texture.find('\\') != std::string::npos) {
            why = "must be a plain file name inside the textures folder";
            return false;
        }
    }
    if (j.contains("tiling")) {
        field = "tiling";
        const json& t = j["tiling"];
        // The order matters: array, size and number type are settled before get<double>(), which
        // throws on a value that is not a number.
        if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number() ||
            t[0].get<double>() <= 0.0 || t[1].get<double>() <= 0.0) {
            why = "must be two positive numbers";
            return false;
        }
        m.tiling = Vec2(t[0].get<float>(), t[1].get<float>());
    }
    if (j.contains("transparent")) {
        field = "transparent";
        if (!j["transparent"].is_boolean()) {
            why = "must be true or false";
            return false;
        }
        m.transparent = j["transparent"].get<bool>();
    }
    if (j.contains("sky")) {
        const json& s = j["sky"];
        field = "sky";
        if (!s.is_object()) {
            why = "must be an object with top, horizon and bottom colours";
            return false;
        }
        // Filled separately and copied to `m` only once the whole sky has passed.
        SkyGradient g;
        for (auto [key, target] : {std::pair<const char*, Vec3*>{"top", &g.top},
                                   {"horizon", &g.horizon},
                                   {"bottom", &g.bottom},
                                   {"sun", &g.sun}}) {
            // Gives messages a dotted name such as "sky.top".
            field = std::string("sky.") + key;
            if (!s.contains(key)) {
                // The sun colour is optional and keeps SkyGradient's own value; the other three
                // are required.
                if (std::string_view(key) == "sun") continue;
                why = "is missing";
                return false;
            }
            if (!read_rgb(s[key], *target, why)) return false;
        }
        // Runs after the required keys, so "horizn" written for "horizon" is reported as a missing
        // "sky.horizon", not as an unknown field.
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            if (k != "top" && k != "horizon" && k != "bottom" && k != "sun") {
                field = "sky." + k;
                why = "is not a sky field (top, horizon, bottom, sun)";
                return false;
            }
        }
        m.sky = g;
    }
    return true;
}

}  // namespace

bool MaterialLibrary::load_text(std::string_view text, std::string_view source,
                                std::string& error) {
    // The false turns parse exceptions off; bad text comes back as a discarded value instead.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = fmt::format("{}: not valid JSON", source);
        return false;
    }
    if (!doc.is_object() || !doc.contains("materials") || !doc["materials"].is_object()) {
        error = fmt::format("{}: expected an object with a \"materials\" object", source);
        return false;
    }
    std::vector<Material> parsed;
    for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it) {
        Material m;
        std::string field, why;
        if (it.key().empty()) {
            error = fmt::format("{}: a material has an empty name", source);
            return false;
        }
        if (!parse_material(it.key(), it.value(), m, field, why)) {
            error = field.empty() ? fmt::format("{}: material \"{}\" {}", source, it.key(), why)
                                  : fmt::format("{}: material \"{}\", field \"{}\" {}", source,
                                                it.key(), field, why);
            return false;
        }
        parsed.push_back(std::move(m));
    }
    // Nothing can be rejected from here on, so the document goes in as a whole.
    for (auto& m : parsed)
        add(std::move(m));
    return true;
}

bool MaterialLibrary::load_file(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", path.string());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return load_text(ss.str(), path.string(), error);
}

// The key is copied out first because the move empties the material's name. A material already
// stored under that name is replaced, so the last one loaded wins.
void MaterialLibrary::add(Material material) {
    std::string key = material.name;
    materials_[key] = std::move(material);
}

// The pointer refers to the library's own entry, not a copy, so it must not be used after the
// library is gone.
const Material* MaterialLibrary::find(std::string_view name) const {
    auto it = materials_.find(std::string(name));
    return it == materials_.end() ? nullptr : &it->second;
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(materials_.size());
    for (auto& [k, v] : materials_)
        out.push_back(k);
    // Sorting makes the result independent of the container's own order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
