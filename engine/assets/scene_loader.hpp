#pragma once
// Scene and template files (JSON under assets/).
//
// A scene file:
//   { "objects": [ OBJECT, ... ] }
// An OBJECT:
//   { "name": "Canvas", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "components": [ { "type": "Button", "enabled": true, "fields": { ... } }, ... ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template file assets/templates/NAME.json (which holds one
// OBJECT), with changes on top:
//   { "template": "Stop", "name": "PickUp", "position": [...], "active": false,
//     "components": [ { "type": "PickDropTrigger", "fields": { ... } } ],   // merged by type
//     "children": [ OBJECT, ... ],                                          // added
//     "override": { "Body/Door": { "active": false, "components": [...] } } }
// References in fields:
//   null                      empty
//   "Canvas/objective_dailoug" the object at that path from a scene root
//   "./Body/Seat"             relative to the root of the file (or template) being read
//   { "template": "Horn" }    the template itself, for fields that spawn copies
//   { "template": "Taxi", "path": "Body/Seat" }
// A path must name exactly one object. Any error fails the whole load with one
// message naming the file, the object path and the field.
//
// Template and scene names are plain names (letters, digits, _ and -).
// Limits, so that no file can exhaust the stack: a file nests at most
// max_json_depth (100) arrays and objects; objects nest at most
// max_object_depth levels, each template instance counting as one more level;
// templates whose fields refer to other templates chain at most
// max_template_chain deep. Values quoted in messages are cut.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

namespace engine {

class SceneLoader {
public:
    static constexpr int max_object_depth = 64;
    static constexpr int max_template_chain = 32;

    SceneLoader(Engine& engine, std::filesystem::path assets_root);

    const std::filesystem::path& assets_root() const { return root_; }
    std::filesystem::path scene_file(const std::string& name) const;
    std::filesystem::path template_file(const std::string& name) const;

    // Fills the engine's build list from assets/scenes/build.json
    // (["First", "Menu", "Level1"]): each entry loads assets/scenes/NAME.json.
    bool load_build_list(std::string& error);

    // Builds the scene file `path` into the (empty, inert) `scene`.
    bool build_scene_file(Scene& scene, const std::filesystem::path& path, std::string& error);
    // The text of a scene file, FILE naming it in messages.
    bool build_scene_text(Scene& scene, std::string_view text, const std::string& file,
                          std::string& error);
    bool build_scene_json(Scene& scene, const nlohmann::json& data, const std::string& file,
                          std::string& error);

    // The parse of the last scene file built is kept, so that freeing it is
    // no part of a start; the next scene file read frees it, or this, once
    // the engine's real time is SECONDS past that build. Call it each frame.
    void release_scene_file_after(double seconds);
    bool keeps_scene_file() const { return !last_scene_file_.is_null(); }

    // The prototype of template NAME, loaded on first use into the engine's
    // templates; nullptr with a message when it cannot be loaded.
    GameObject* prototype(const std::string& name, std::string& error);

    // Reads a JSON file; the error names the file, line and column.
    static bool read_json(const std::filesystem::path& path, nlohmann::json& out,
                          std::string& error);

private:
    // A component whose fields are read once every object of the build
    // exists. The strings live as long as the build: the file's name is the
    // scene's or a kept template's, the type's is in the file's JSON.
    struct Pending {
        Component* component;
        const nlohmann::json* fields;
        GameObject* file_root;
        const std::string* file;
        GameObject* object;  // for messages: "object 'a/b', component 'Button'"
        const std::string* type;
    };
    // Where an object stands in its file ("objects[3].children[0]", "(root)"
    // in a template), composed only for a message: the parts live on the
    // stack of the build_object calls.
    struct JsonPath {
        enum class Kind { root, object, child, override_of };
        Kind kind;
        const JsonPath* parent;  // child and override_of
        std::size_t index;       // object and child
        std::string_view child;  // override_of: the child's path
        std::string str() const;
        static const JsonPath template_root;
    };
    struct TemplateFile {
        std::string file;  // its path, as messages name it
        nlohmann::json data;
    };
    struct Build {
        Scene& scene;
        std::vector<Pending> pending;
        std::vector<std::string_view> template_stack;  // names in the files' JSON
        int depth = 0;                                 // build_object calls open
        std::string top_file;                          // the file this build started from
    };

    GameObject* build_object(Build& b, const nlohmann::json& obj, GameObject* parent,
                             const std::string& file, const JsonPath& json_path,
                             GameObject* file_root, std::string& error);
    GameObject* build_object_at_depth(Build& b, const nlohmann::json& obj, GameObject* parent,
                                      const std::string& file, const JsonPath& json_path,
                                      GameObject* file_root, std::string& error);
    GameObject* build_prototype(const std::string& name, std::string& error);
    // The parsed file of template NAME, read on first use and kept: a scene
    // instances the same templates many times.
    const TemplateFile* template_data(const std::string& name, std::string& error);
    bool apply_common(Build& b, GameObject& o, const nlohmann::json& obj, const std::string& file,
                      const JsonPath& json_path, GameObject* file_root, bool merge_components,
                      std::string& error);
    bool resolve_all(Build& b, std::string& error);
    bool resolve_ref(Build& b, const Pending& p, const nlohmann::json& ref, GameObject*& out,
                     std::string& why);

    // Keeps DATA, a scene file's parse, and frees the one kept before.
    void keep_until_next_scene(nlohmann::json& data);

    Engine& engine_;
    std::filesystem::path root_;
    // The parse of the last scene file built. Freeing the gameplay scene's
    // hundred thousand nodes costs about a sixth of a start; done when the
    // next scene is read, a second into the scene or when the loader goes,
    // not before the first frame.
    nlohmann::json last_scene_file_;
    double scene_file_kept_at_ = 0.0;  // the engine's real time then
    std::unordered_map<std::string, GameObject*> prototypes_;
    // Parsed template files by name; the fields of built objects point into
    // them until their references are resolved.
    std::unordered_map<std::string, std::unique_ptr<const TemplateFile>> template_json_;
    int prototype_depth_ = 0;  // prototype() calls open
};

// The loaded scene as JSON in the file format above (templates expanded), so
// that loading it again gives the same scene.
nlohmann::json dump_scene(const Scene& scene, const Engine& engine);

}  // namespace engine
