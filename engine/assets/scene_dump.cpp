/*
 * Writes a live scene as JSON with the keys the scene loader reads. dump_scene() takes the roots
 * and dump_object() recurses through the children, while write_fields() calls back to turn object
 * references into JSON. An object built from a template is written out in full, since no link to
 * the template is recorded.
 */
#include "engine/assets/scene_loader.hpp"
#include "engine/core/serialize.hpp"

namespace engine {

using nlohmann::json;

namespace {

json vec3(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

json dump_object(const GameObject& o, const Engine& engine) {
    const RefWriter refs = [&engine](GameObject* target) -> json {
        if (!target)
            return nullptr;
        Transform& root = target->transform().root();
        if (&target->scene() == &engine.templates()) {
            json t = {{"template", root.game_object().name}};
            if (&root != &target->transform()) {
                // path() begins with the root's name, so the name and one slash are cut: below
                // root "Door", "Door/Hinge/Pin" becomes "Hinge/Pin".
                const std::string full = target->path();
                t["path"] = full.substr(root.game_object().name.size() + 1);
            }
            return t;
        }
        return target->path();
    };
    json j = {{"name", o.name},
              {"tag", o.tag},
              {"active", o.active_self()},
              {"position", vec3(o.transform().local_position())},
              {"rotation", vec3(o.transform().local_euler_angles())},
              {"scale", vec3(o.transform().local_scale())}};
    json comps = json::array();
    for (auto& c : o.components()) {
        // Left out because the loader refuses a component type it cannot find in the registry.
        if (c->type_name().empty() || !engine.registry().find(c->type_name()))
            continue;
        json cj = {{"type", c->type_name()}, {"enabled", c->enabled()}};
        json fields = write_fields(*c, refs);
        if (!fields.empty())
            cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty())
        j["components"] = std::move(comps);
    json children = json::array();
    for (auto& ch : o.children())
        children.push_back(dump_object(*ch, engine));
    if (!children.empty())
        j["children"] = std::move(children);
    return j;
}

}  // namespace

json dump_scene(const Scene& scene, const Engine& engine) {
    json objects = json::array();
    for (auto& r : scene.roots())
        objects.push_back(dump_object(*r, engine));
    return {{"objects", std::move(objects)}};
}

}  // namespace engine
