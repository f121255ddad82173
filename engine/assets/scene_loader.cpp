/*
 * Builds scenes and templates from JSON in two passes. build_object() and apply_common() first
 * create the whole tree and queue the components' fields in Build::pending; resolve_all() then
 * reads those fields, so a reference may name an object that stands later in the file. References
 * to templates go through prototype(), which builds a template once in a staging scene and keeps
 * its root. The queue holds pointers into the parsed JSON, which therefore has to live, unmoved,
 * until resolve_all() is done. Failures travel up as false or null with `error` filled in.
 */
#include "engine/assets/scene_loader.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"

namespace engine {

using nlohmann::json;

namespace {

// Keys and names quoted in messages are cut: a file may hold anything.
std::string quoted_key(std::string_view key) {
    return "'" + printable(key, 60, false) + "'";
}

// Template and scene names become file names under the assets: plain names
// only, so no file can reach outside its folder ("../x", "/etc/y").
bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    // unsigned char matters: isalnum() is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

bool fits_float(const json& v) {
    // Compared as a double, before narrowing: 1e39 is a valid JSON number but exceeds a float's
    // largest value of about 3.4e38.
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// `it` null: the key is not there, `out` stays.
bool read_vec3(const json* it, const char* key, Vec3& out, std::string& why) {
    if (!it) return true;
    if (!it->is_array() || it->size() != 3 || !fits_float((*it)[0]) || !fits_float((*it)[1]) ||
        !fits_float((*it)[2])) {
        why = std::string(key) + ": expected an array of 3 numbers (within a float's range)";
        return false;
    }
    // Reached only when the three numbers have passed, so a failed read leaves `out` unchanged.
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return true;
}

// Every object whose path from a scene root is `path`.
void find_all(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path,
              std::vector<GameObject*>& out) {
    // Takes one name per level: "A/B/C" matches "A" here and passes "B/C" to its children. Without
    // a slash substr() returns the whole path, and the match is the object itself.
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& o : list) {
        // The loop goes on after a match because siblings may share a name; resolve_ref() needs
        // the full count to tell a unique path from an ambiguous one.
        if (o->name != first) continue;
        if (slash == std::string_view::npos) {
            out.push_back(o.get());
        } else {
            find_all(o->children(), path.substr(slash + 1), out);
        }
    }
}

}  // namespace

SceneLoader::SceneLoader(Engine& engine, std::filesystem::path assets_root)
    : engine_(engine), root_(std::move(assets_root)) {}

// The name is joined as it comes. load_build_list() puts it through plain_name() before its
// callback gets here.
std::filesystem::path SceneLoader::scene_file(const std::string& name) const {
    return root_ / "scenes" / (name + ".json");
}

std::filesystem::path SceneLoader::template_file(const std::string& name) const {
    return root_ / "templates" / (name + ".json");
}

bool SceneLoader::read_json(const std::filesystem::path& path, json& out, std::string& error) {
    // Read whole into one string of the file's size: a stream buffer copied
    // into a string stream and out again costs a tenth of a start on the
    // gameplay scene (three copies, and the page faults of each).
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    // The stream was opened at its end, so the position is the file's size. It has to go back to 0
    // before the read, which would otherwise find nothing left.
    const std::streamoff size = in.tellg();
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
    }
    // tellg() gives -1 on failure, and a read that comes up short sets the stream's fail state. An
    // empty file passes this test and is left to the parser.
    if (size < 0 || !in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    return parse_json_text(text, path.string(), out, error);
}

bool SceneLoader::load_build_list(std::string& error) {
    const auto path = root_ / "scenes" / "build.json";
    json list;
    if (!read_json(path, list, error)) return false;
    if (!list.is_array() || list.empty()) {
        error = path.string() + ": expected a non-empty array of scene names";
        return false;
    }
    // The previous list is dropped only once the new file has been read and found to be a
    // non-empty array.
    engine_.build_list().clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            error = path.string() + ": [" + std::to_string(i) + "]: expected a scene name";
            return false;
        }
        const std::string name = list[i].get<std::string>();
        if (!plain_name(name)) {
            error = path.string() + ": [" + std::to_string(i) + "]: " + quoted_key(name) +
                    " is not a plain name (letters, digits, _ and -)";
            return false;
        }
        // Scene files are not opened here but each time the entry's callback runs. The callback
        // holds a copy of the name and a bare `this`, so the loader has to outlive the use of the
        // list.
        engine_.build_list().push_back({name, [this, name](Scene& scene, std::string& err) {
                                            return build_scene_file(scene, scene_file(name), err);
                                        }});
    }
    return true;
}

bool SceneLoader::build_scene_file(Scene& scene, const std::filesystem::path& path,
                                   std::string& error) {
    json data;
    if (!read_json(path, data, error)) return false;
    const bool built = build_scene_json(scene, data, path.string(), error);
    // Must come after the build: the pending fields point into `data`, and the swap moves its
    // contents away. It runs for a failed build too.
    keep_until_next_scene(data);
    return built;
}

bool SceneLoader::build_scene_text(Scene& scene, std::string_view text, const std::string& file,
                                   std::string& error) {
    json data;
    if (!parse_json_text(text, file, data, error)) return false;
    const bool built = build_scene_json(scene, data, file, error);
    keep_until_next_scene(data);
    return built;
}

bool SceneLoader::build_scene_json(Scene& scene, const json& data, const std::string& file,
                                   std::string& error) {
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
        error = file + ": expected an object with an \"objects\" array";
        return false;
    }
    // The top-level keys are checked before the first object is made, so a misspelt one is refused
    // with the scene still untouched.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() != "objects" && it.key() != "comment") {
            error = file + ": unknown key " + quoted_key(it.key());
            return false;
        }
    }
    // One Build serves both passes. It starts with no pending fields, no open templates and depth
    // 0, and `file` is the name quoted when the nesting limit is hit.
    Build b{scene, {}, {}, 0, file};
    const json& objects = data["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const JsonPath jp{JsonPath::Kind::object, nullptr, i, {}};
        if (!build_object(b, objects[i], nullptr, file, jp, nullptr, error)) return false;
    }
    return resolve_all(b, error);
}

const SceneLoader::JsonPath SceneLoader::JsonPath::template_root{Kind::root, nullptr, 0, {}};

// Places in the file are kept as linked nodes, and the text is put together only for a message,
// for example "objects[2].children[0].override[Body/Door]". The recursion ends at a root or object
// node, the two kinds that do not read `parent`. Nodes live on the stack of the calls that are
// building, so they must not be stored in the pending queue.
std::string SceneLoader::JsonPath::str() const {
    switch (kind) {
        case Kind::root:
            return "(root)";
        case Kind::object:
            return "objects[" + std::to_string(index) + "]";
        case Kind::child:
            return parent->str() + ".children[" + std::to_string(index) + "]";
        case Kind::override_of:
            return parent->str() + ".override[" + std::string(child) + "]";
    }
    return {};
}

void SceneLoader::keep_until_next_scene(json& data) {
    // The swap leaves the file kept before in DATA, freed on return.
    last_scene_file_.swap(data);
    // Unscaled time, matching release_scene_file_after(), so the wait does not stretch or stop
    // with the game's time scale.
    scene_file_kept_at_ = engine_.time().unscaled_time;
}

// A file kept at 12.0 with `seconds` 5 is freed by the first call at 17.0 or later.
void SceneLoader::release_scene_file_after(double seconds) {
    if (keeps_scene_file() && engine_.time().unscaled_time - scene_file_kept_at_ >= seconds)
        last_scene_file_ = nullptr;
}

// Counts nesting around build_object_at_depth(), which comes back here for children and for
// template contents. Both share the one counter, so the limit bounds the recursion however a file
// mixes them. The counter is lowered again on failure as well.
GameObject* SceneLoader::build_object(Build& b, const json& obj, GameObject* parent,
                                      const std::string& file, const JsonPath& jp,
                                      GameObject* file_root, std::string& error) {
    if (!obj.is_object()) {
        error = file + ": " + jp.str() + ": expected an object";
        return nullptr;
    }
    if (b.depth >= max_object_depth) {
        error = b.top_file + ": objects nested deeper than " + std::to_string(max_object_depth) +
                " levels (children and templates), at " + file + ": " + jp.str();
        return nullptr;
    }
    ++b.depth;
    GameObject* o = build_object_at_depth(b, obj, parent, file, jp, file_root, error);
    --b.depth;
    return o;
}

// Makes an object in one of two ways: from a template, whose contents are built first and then
// adjusted by the keys beside "template", or as a new object, which needs a name. A template
// instance may leave "name" out and keeps the one from the template file.
GameObject* SceneLoader::build_object_at_depth(Build& b, const json& obj, GameObject* parent,
                                               const std::string& file, const JsonPath& jp,
                                               GameObject* file_root, std::string& error) {
    GameObject* o = nullptr;
    if (auto t = obj.find("template"); t != obj.end()) {
        if (!t->is_string()) {
            error = file + ": " + jp.str() + ".template: expected a template name";
            return nullptr;
        }
        const std::string& name = t->get_ref<const std::string&>();
        if (!plain_name(name)) {
            error = file + ": " + jp.str() + ".template: " + quoted_key(name) +
                    " is not a plain name (letters, digits, _ and -)";
            return nullptr;
        }
        // The stack holds the templates being expanded at this moment, not those used so far. A
        // that contains B that contains A is refused, while two copies of A side by side are fine
        // because the name is popped after each.
        for (auto& open : b.template_stack) {
            if (open == name) {
                error =
                    file + ": " + jp.str() + ": template " + quoted_key(name) + " contains itself";
                return nullptr;
            }
        }
        const TemplateFile* tf = template_data(name, error);
        if (!tf) {
            error = file + ": " + jp.str() + ": template " + quoted_key(name) + ": " + error;
            return nullptr;
        }
        b.template_stack.push_back(name);
        // The null file_root makes the template's own root the base for "./" references written in
        // the template file. The template's keys are applied inside this call, before those of the
        // instance, so the instance has the last word.
        o = build_object(b, tf->data, parent, tf->file, JsonPath::template_root, nullptr, error);
        b.template_stack.pop_back();
        if (!o) return nullptr;
        // These keys belong to the placing file, so their "./" references start from that file's
        // root object, or from this object if it is itself the root.
        if (!apply_common(b, *o, obj, file, jp, file_root ? file_root : o, true, error))
            return nullptr;
        return o;
    }
    const auto n = obj.find("name");
    if (n == obj.end() || !n->is_string() || n->get<std::string>().empty()) {
        error = file + ": " + jp.str() + ": an object needs a \"name\"";
        return nullptr;
    }
    o = &b.scene.create_object(n->get<std::string>());
    if (parent) o->transform().set_parent(&parent->transform(), false);
    if (!apply_common(b, *o, obj, file, jp, file_root ? file_root : o, false, error))
        return nullptr;
    return o;
}

// Applies an object's keys to `o`, whether it is new, a template instance or the target of an
// override. With `merge` a component entry changes the existing component of that type if there is
// one; without it each entry adds a component, so a new object can carry two of the same type.
bool SceneLoader::apply_common(Build& b, GameObject& o, const json& obj, const std::string& file,
                               const JsonPath& jp, GameObject* file_root, bool merge,
                               std::string& error) {
    auto fail = [&](const std::string& why) {
        error = file + ": object '" + o.path() + "' (" + jp.str() + "): " + why;
        return false;
    };
    // One pass over the keys finds each one the loader knows (and refuses any
    // other); they are applied below in a fixed order whatever the file's.
    const json *name = nullptr, *tag = nullptr, *active = nullptr, *position = nullptr,
               *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr,
               *overrides = nullptr;
    // A null slot marks a key that is accepted but not handled in this function.
    const std::pair<std::string_view, const json**> known[] = {{"name", &name},
                                                               {"tag", &tag},
                                                               {"active", &active},
                                                               {"position", &position},
                                                               {"rotation", &rotation},
                                                               {"scale", &scale},
                                                               {"components", &components},
                                                               {"children", &children},
                                                               {"override", &overrides},
                                                               {"template", nullptr},
                                                               {"comment", nullptr}};
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string_view key = it.key();
        const auto k = std::find_if(std::begin(known), std::end(known),
                                    [&](const auto& entry) { return entry.first == key; });
        if (k == std::end(known)) return fail("unknown key " + quoted_key(key));
        if (k->second) *k->second = &it.value();
    }
    if (name) {
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            return fail("name: expected a non-empty string");
        if (o.name != name->get_ref<const std::string&>()) o.name = name->get<std::string>();
    }
    if (tag) {
        if (!tag->is_string()) return fail("tag: expected a string");
        o.tag = tag->get<std::string>();
    }
    if (active) {
        if (!active->is_boolean()) return fail("active: expected true or false");
        o.set_active(active->get<bool>());
    }
    std::string why;
    if (position || rotation || scale) {
        // Starting from the current pose lets a missing key keep its value. The three are read
        // before the first is set, so a bad "scale" does not leave a new position behind. Only
        // keys that are present are written back, which spares an untouched rotation the trip
        // through Euler angles.
        Vec3 p = o.transform().local_position(), r = o.transform().local_euler_angles(),
             s = o.transform().local_scale();
        if (!read_vec3(position, "position", p, why) || !read_vec3(rotation, "rotation", r, why) ||
            !read_vec3(scale, "scale", s, why)) {
            return fail(why);
        }
        if (position) o.transform().set_local_position(p);
        if (rotation) o.transform().set_local_euler_angles(r);
        if (scale) o.transform().set_local_scale(s);
    }

    if (const json* it = components) {
        if (!it->is_array()) return fail("components: expected an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            auto cjp = [i] { return "components[" + std::to_string(i) + "]"; };
            const json* type_value = nullptr;
            const json* enabled = nullptr;
            const json* fields = nullptr;
            // The first unknown key is held back so that a missing "type" is reported ahead of it.
            // An entry that is not an object leaves type_value null and gets that same message.
            std::optional<std::string_view> unknown;
            if (c.is_object()) {
                for (auto k = c.begin(); k != c.end(); ++k) {
                    const std::string_view key = k.key();
                    if (key == "type")
                        type_value = &k.value();
                    else if (key == "fields")
                        fields = &k.value();
                    else if (key == "enabled")
                        enabled = &k.value();
                    else if (key != "comment" && !unknown)
                        unknown = key;
                }
            }
            if (!type_value || !type_value->is_string()) {
                return fail(cjp() + ": expected {\"type\": ..., \"fields\": {...}}");
            }
            if (unknown) return fail(cjp() + ": unknown key " + quoted_key(*unknown));
            const std::string& type_name = type_value->get_ref<const std::string&>();
            const ComponentType* type = engine_.registry().find(type_name);
            if (!type) return fail(cjp() + ": unknown component type " + quoted_key(type_name));
            Component* comp = merge ? o.get_component(type_name) : nullptr;
            if (!comp) {
                comp = &o.add_component(type->make(), engine_.intern_type_name(type->name),
                                        type->callbacks);
            }
            if (enabled) {
                if (!enabled->is_boolean()) return fail(cjp() + ".enabled: expected true or false");
                // This happens in the first pass, when the fields given in the file have not yet
                // been read into the component.
                comp->set_enabled(enabled->get<bool>());
            }
            if (fields) {
                if (!fields->is_object()) return fail(cjp() + ".fields: expected an object");
                // Fields wait for resolve_all() because they may refer to objects not built yet.
                // Order settles conflicts: a template's entry is queued before the instance's, so
                // a speed of 5 in the template and 8 in the instance ends as 8. The entry stores
                // addresses, including that of `file`, which must stay valid until then.
                b.pending.push_back({comp, fields, file_root, &file, &o, &type_name});
            }
        }
    }
    // On a template instance these children are added to the ones the template brought along;
    // changing an existing child is the job of "override".
    if (const json* it = children) {
        if (!it->is_array()) return fail("children: expected an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const JsonPath child{JsonPath::Kind::child, &jp, i, {}};
            if (!build_object(b, (*it)[i], &o, file, child, file_root, error)) {
                return false;
            }
        }
    }
    // Done last, so an override can also reach children that the same object has just added.
    if (const json* it = overrides) {
        if (!it->is_object()) return fail("override: expected an object of child paths");
        for (auto ov = it->begin(); ov != it->end(); ++ov) {
            Transform* t = o.transform().find(ov.key());
            if (!t) return fail("override: no child " + quoted_key(ov.key()));
            if (!ov.value().is_object())
                return fail("override " + quoted_key(ov.key()) + ": expected an object");
            // Recursing with merge on lets an override hold whatever an object can: pose,
            // components, further children and overrides of its own. file_root is passed
            // unchanged, so "./" still means the root of the file being read and not the
            // overridden child.
            if (!apply_common(b, t->game_object(), ov.value(), file,
                              JsonPath{JsonPath::Kind::override_of, &jp, 0, ov.key()}, file_root,
                              true, error)) {
                return false;
            }
        }
    }
    return true;
}

// Turns one reference into an object. "." is the root of the file that wrote it, "./Body/Door" a
// descendant of that root, "Level/Door" a path from the scene's roots, and {"template": NAME} a
// template's prototype or, with "path", an object inside it. `why` gets the bare reason, and
// resolve_all() adds the file, object and field.
bool SceneLoader::resolve_ref(Build& b, const Pending& p, const json& ref, GameObject*& out,
                              std::string& why) {
    if (ref.is_string()) {
        const std::string s = ref.get<std::string>();
        // rfind() from position 0 can match only at the start, so this is a prefix test.
        if (s == "." || s.rfind("./", 0) == 0) {
            if (s == ".") {
                out = p.file_root;
                return true;
            }
            Transform* t = p.file_root ? p.file_root->transform().find(s.substr(2)) : nullptr;
            if (!t) {
                why = "no object " + quoted_key(s) + " below '" +
                      (p.file_root ? p.file_root->path() : "?") + "'";
                return false;
            }
            out = &t->game_object();
            return true;
        }
        std::vector<GameObject*> found;
        // The search covers the scene being built. For a prototype that is its staging scene, so a
        // plain path in a template cannot reach objects of the running scene.
        find_all(b.scene.roots(), s, found);
        if (found.empty()) {
            why = "no object " + quoted_key(s) + " in the scene";
            return false;
        }
        // Two objects with the same path are an error rather than a silent choice of the first,
        // which would depend on the order in the file.
        if (found.size() > 1) {
            why = quoted_key(s) + " names " + std::to_string(found.size()) +
                  " objects; a reference needs exactly one";
            return false;
        }
        out = found.front();
        return true;
    }
    if (ref.is_object() && ref.contains("template") && ref["template"].is_string()) {
        for (auto k = ref.begin(); k != ref.end(); ++k) {
            if (k.key() != "template" && k.key() != "path") {
                why = "unknown key " + quoted_key(k.key()) + " in a template reference";
                return false;
            }
        }
        // May load and build another template in the middle of resolving this one. The reference
        // then points at the shared prototype, not at a copy of it.
        GameObject* proto = prototype(ref["template"].get<std::string>(), why);
        if (!proto) return false;
        out = proto;
        if (auto path = ref.find("path"); path != ref.end()) {
            Transform* t =
                path->is_string() ? proto->transform().find(path->get<std::string>()) : nullptr;
            if (!t) {
                why = "template '" + proto->name + "' has no child " + json_brief(*path);
                return false;
            }
            out = &t->game_object();
        }
        return true;
    }
    why = "expected an object path or {\"template\": NAME}";
    return false;
}

// Second pass, run once the tree is complete. Entries are read in the order they were queued,
// which lets later values replace earlier ones, and the first failure ends the pass.
bool SceneLoader::resolve_all(Build& b, std::string& error) {
    for (const Pending& p : b.pending) {
        const RefReader reader = [&](const json& ref, GameObject*& out, std::string& why) {
            return resolve_ref(b, p, ref, out, why);
        };
        std::string why;
        if (!read_fields(*p.component, *p.fields, reader, why)) {
            error = *p.file + ": object '" + p.object->path() + "', component '" + *p.type +
                    "', field " + why;
            return false;
        }
    }
    return true;
}

// An entry in prototypes_ has three states: absent means not built, null means being built, and a
// pointer means ready. If a field in A refers to template B and a field in B refers back to A, the
// second request for A finds null and fails instead of recursing without end.
GameObject* SceneLoader::prototype(const std::string& name, std::string& error) {
    if (auto it = prototypes_.find(name); it != prototypes_.end()) {
        if (it->second) return it->second;
        error = "template '" + name + "' refers to itself while it is being loaded";
        return nullptr;
    }
    if (!plain_name(name)) {
        error = "template " + quoted_key(name) + " is not a plain name (letters, digits, _ and -)";
        return nullptr;
    }
    // Counts prototype() calls that are open inside one another, such as A needing B needing C,
    // not the number of templates loaded. Each level nests a whole build on the call stack.
    if (prototype_depth_ >= max_template_chain) {
        error = "template " + quoted_key(name) + " is reached through more than " +
                std::to_string(max_template_chain) + " templates that refer to each other";
        return nullptr;
    }
    prototypes_[name] = nullptr;  // loading
    ++prototype_depth_;
    GameObject* root = build_prototype(name, error);
    --prototype_depth_;
    if (!root) {
        // Without this the null would stay, and a later request would be told that the template
        // refers to itself instead of trying again.
        prototypes_.erase(name);
        return nullptr;
    }
    prototypes_[name] = root;
    return root;
}

// Each template file is parsed once and then shared by its instances and its prototype. A failed
// read is not stored, so the next request tries the file again. The data sits behind a unique_ptr,
// so its address holds while the map grows; pending entries rely on that.
const SceneLoader::TemplateFile* SceneLoader::template_data(const std::string& name,
                                                            std::string& error) {
    if (auto it = template_json_.find(name); it != template_json_.end()) return it->second.get();
    auto t = std::make_unique<TemplateFile>();
    t->file = template_file(name).string();
    if (!read_json(t->file, t->data, error)) return nullptr;
    return template_json_.emplace(name, std::move(t)).first->second.get();
}

GameObject* SceneLoader::build_prototype(const std::string& name, std::string& error) {
    const TemplateFile* t = template_data(name, error);
    if (!t) return nullptr;
    // Built apart from the engine's templates, so a template that fails halfway goes away with
    // this local scene and leaves nothing among the finished ones.
    Scene staging(engine_, "Template " + name, -1, true);
    // The template's own name opens the stack, so a file that places itself as a child is caught
    // at the first level.
    Build b{staging, {}, {name}, 0, t->file};
    GameObject* root =
        build_object(b, t->data, nullptr, t->file, JsonPath::template_root, nullptr, error);
    if (!root || !resolve_all(b, error)) return nullptr;
    // Moved over only after its references are resolved. `root` stays valid because the scene's
    // list owns objects through pointers, and the move hands over ownership without making new
    // objects.
    engine_.templates().take_roots_from(staging);
    return root;
}

}  // namespace engine
