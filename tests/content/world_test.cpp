// The shared city as a car meets it: every shape a car can reach is solid where
// it is drawn, the map's edges hold and its ground has no hole, light props give
// way while heavy things stop a car, and a seated passenger stays under the roof.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/hazards/FallingLimmoScript.hpp"
#include "game/hazards/RepairDamage.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "game/missions/register.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/traffic/TrafficAI.hpp"
#include "tests/content/scene_walk.hpp"
#include "tests/support/game_fixture.hpp"

namespace world_checks {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;

// What a car can reach: inside the edge walls (the ground's edges), from the
// ground up to the roof of the tallest vehicle (a bus or truck, 3.3 m) and a bit.
constexpr float kWest = -320.0f, kEast = 420.0f, kSouth = -320.0f, kNorth = 476.0f;
constexpr float kReach = 3.4f;

struct City : testing_support::GameFixture {
    engine::SceneLoader loader{eng, fs::path(ROADWING_SOURCE_DIR) / "assets"};
    engine::MaterialLibrary materials;
    std::string error;

    City() {
        auto& reg = eng.registry();
        if (!reg.find("PickDropTrigger")) game::register_mission_components(reg);
        eng.provide<engine::SceneLoader>(&loader);
        std::string why;
        EXPECT_TRUE(
            materials.load_file(fs::path(ROADWING_SOURCE_DIR) / "assets/materials.json", why))
            << why;
        eng.provide<engine::MaterialLibrary>(&materials);
    }

    // The gameplay scene with `chapter` and `level` chosen, past the objective dialog.
    bool start(int chapter, int level) {
        game::GameConstants::currentChapter = chapter;
        store.set_int("Selected_level", level);
        store.set_int("unlockLevel" + std::to_string(chapter), 10);
        if (!loader.load_build_list(error)) return false;
        if (!eng.load_scene_now(2)) {
            error = eng.load_error().value_or("load failed without a message");
            return false;
        }
        run_real(1.2);
        if (auto* gp = game::Gameplay_Script_Handler::_instance.get()) gp->Ok_dailoug_pressed();
        step(5);
        return true;
    }

    void each(const std::function<void(GameObject&)>& fn) const {
        content_test::each_object(*eng.active_scene(), fn);
    }

    GameObject* at(const std::string& path) const {
        return content_test::object_at(*eng.active_scene(), path);
    }

    game::LevelHandler& level(int chapter, int index) {
        auto* gp = game::Gameplay_Script_Handler::_instance.get();
        GameObject* o = gp ? gp->level_object(chapter, index) : nullptr;
        auto* h = o ? o->get_component<game::LevelHandler>() : nullptr;
        if (!h) throw std::runtime_error("no such level");
        return *h;
    }
};

std::string where(Vec3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

// --- Shapes and the colliders covering them ------------------------------------

// Points spread through a primitive drawn at scale 1 (an 8 x 8 x 8 grid kept
// 10 % inside its surface, so facets and margins do not decide the answer).
std::vector<Vec3> inner_points(engine::Primitive p) {
    std::vector<Vec3> out;
    float k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = -0.4375f + 0.125f * static_cast<float>(i);
    for (float a : k) {
        for (float b : k) {
            for (float c : k) {
                const Vec3 u(a, b, c);  // in the unit box
                switch (p) {
                    case engine::Primitive::Box:
                        out.push_back(u);
                        break;
                    case engine::Primitive::Cylinder:
                        if (std::hypot(u.x, u.z) <= 0.45f) out.push_back({u.x, u.y * 2.0f, u.z});
                        break;
                    case engine::Primitive::Capsule:
                        if (std::hypot(u.x, u.z) <= 0.3f) out.push_back({u.x, u.y * 2.0f, u.z});
                        break;
                    case engine::Primitive::Sphere:
                        if (glm::length(u) <= 0.45f) out.push_back(u);
                        break;
                    case engine::Primitive::Dome: {
                        const Vec3 d(u.x, (u.y + 0.5f) * 0.5f, u.z);  // base at 0, top 0.5
                        if (glm::length(d) <= 0.45f) out.push_back(d);
                        break;
                    }
                    default:  // planes and quads are flat: paint, never solid
                        break;
                }
            }
        }
    }
    return out;
}

// True when the world point lies inside the solid shape of `c`.
bool inside(const engine::Collider& c, Vec3 world) {
    const engine::Transform& t = c.transform();
    const Vec3 scale = glm::abs(t.lossy_scale());
    const Vec3 q = glm::inverse(t.rotation()) * (world - t.position()) - c.center * scale;
    if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
        const Vec3 half = box->size * scale * 0.5f + Vec3(0.01f);
        return std::abs(q.x) <= half.x && std::abs(q.y) <= half.y && std::abs(q.z) <= half.z;
    }
    if (auto* ball = dynamic_cast<const engine::SphereCollider*>(&c))
        return glm::length(q) <= ball->radius * std::max({scale.x, scale.y, scale.z}) + 0.01f;
    if (auto* dome = dynamic_cast<const engine::DomeCollider*>(&c)) {
        const Vec3 e = q / (dome->radius * scale);
        return q.y >= -0.01f && glm::length(e) <= 1.0f;
    }
    return false;  // a shape this check does not know covers nothing
}

bool under(const GameObject& o, const std::function<bool(const GameObject&)>& pred) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (pred(*p)) return true;
    return false;
}

// Colliders that may hold a mesh: on its object, its ancestors, and anywhere
// under its parent (a template's solid part beside its drawn part).
std::vector<const engine::Collider*> candidates(const GameObject& o) {
    std::vector<const engine::Collider*> out;
    for (const GameObject* p = &o; p; p = p->parent())
        for (auto* c : p->get_components<engine::Collider>())
            if (!c->is_trigger) out.push_back(c);
    std::function<void(const GameObject&)> down = [&](const GameObject& g) {
        for (auto* c : g.get_components<engine::Collider>())
            if (!c->is_trigger) out.push_back(c);
        for (const auto& k : g.children())
            down(*k);
    };
    if (o.parent()) down(*o.parent());
    return out;
}

// Every mesh a car can drive into has a collider covering what is drawn. Not
// solid on purpose: decorative meshes, paint and plates lying on the ground
// (flat, no higher than a kerb), light beams, actors (they walk into the car),
// pedestrians (a car goes through one and knocks it down), the vehicles
// themselves, traffic included (their hulls are their own business), and what a
// car is meant to drive into: repair pickups and the fatal falling blocks.
TEST(CityShapes, EveryReachableSolidIsCoveredByACollider) {
    City f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    int checked = 0, domes = 0;
    f.each([&](GameObject& o) {
        auto* mr = o.get_component<engine::MeshRenderer>();
        if (!mr || mr->decorative || mr->material.name == "beam") return;
        if (under(o, [](const GameObject& g) {
                return g.compare_tag("Actor") || g.compare_tag("Passenger") ||
                       g.get_component<engine::CarController>() ||
                       g.get_component<game::TrafficAI>() ||
                       g.get_component<game::RepairDamage>() ||
                       g.get_component<game::FallingLimmoScript>();
            }))
            return;
        const auto prim = mr->primitive();
        ASSERT_TRUE(prim.has_value()) << o.path();
        // A hill is solid on its curved surface wherever it stands (the walls in
        // front of them may move).
        if (*prim == engine::Primitive::Dome) {
            ++domes;
            EXPECT_NE(o.get_component<engine::DomeCollider>(), nullptr) << o.path();
        }
        std::vector<Vec3> pts;
        for (Vec3 p : inner_points(*prim))
            pts.push_back(o.transform().transform_point(p));
        if (pts.empty()) return;
        Vec3 lo(1e9f), hi(-1e9f);
        for (Vec3 p : pts) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const bool flat = hi.y - lo.y <= 0.12f && lo.y < 0.6f;
        const bool out_of_reach = lo.y > kReach || hi.y < 0.0f || hi.x < kWest || lo.x > kEast ||
                                  hi.z < kSouth || lo.z > kNorth;
        if (flat || out_of_reach) return;
        ++checked;
        const auto cs = candidates(o);
        for (Vec3 p : pts) {
            if (p.y < 0.0f) continue;  // under the ground: a car never gets there
            const bool held = std::any_of(cs.begin(), cs.end(),
                                          [&](const engine::Collider* c) { return inside(*c, p); });
            if (!held) {
                ADD_FAILURE() << o.path() << " (" << mr->shape << ") is drawn at " << where(p)
                              << " where no collider is: a car drives into it";
                return;
            }
        }
    });
    EXPECT_GT(checked, 1000);  // buildings, lamps, trees, shelters, rails...
    EXPECT_GT(domes, 30);      // the hills round the map, each checked
}

// --- Edges and ground -----------------------------------------------------------

// From the middle of the city, a car-sized walker spreads out over a 2 m grid,
// stepping from cell to cell wherever a ray at bonnet height meets nothing
// (with half a car's width to spare). It
// must never leave the map (the edges hold, the water is railed off), and every
// cell it reaches must have solid ground at road height below it (no hole).
// Then car-sized boxes dropped over a lattice of the reached cells all come to
// rest on that ground.
TEST(CityEdges, EverythingReachableIsBoundedAndOnSolidGround) {
    City f;
    ASSERT_TRUE(f.start(1, 1)) << f.error;
    auto* world = engine::PhysicsWorld::of(f.eng);
    ASSERT_NE(world, nullptr);
    constexpr float kCell = 2.0f;
    constexpr float kLimit = 700.0f;  // well past every edge: where the world ends
    const int n = static_cast<int>(2.0f * kLimit / kCell);
    // Cell centres off the round numbers the city is laid out on, so none sits
    // exactly on a face.
    auto coord = [&](int i) { return -kLimit + (static_cast<float>(i) + 0.68f) * kCell; };
    // Ground height under a cell: a ray down from just above kerb and bonnet.
    auto ground = [&](float x, float z) -> std::optional<float> {
        auto hit = world->raycast({x, 2.5f, z}, {0.0f, -1.0f, 0.0f}, 10.0f);
        if (!hit) return std::nullopt;
        return hit->point.y;
    };
    std::vector<char> seen(static_cast<std::size_t>(n) * n, 0);
    std::queue<std::pair<int, int>> todo;
    const int mid_x = static_cast<int>((kLimit + 40.0f) / kCell);  // a street, by the tower
    const int mid_z = static_cast<int>((kLimit + 0.0f) / kCell);
    todo.push({mid_x, mid_z});
    seen[static_cast<std::size_t>(mid_x) * n + mid_z] = 1;
    std::vector<Vec3> reached;
    int holes = 0, escapes = 0;
    while (!todo.empty()) {
        auto [i, j] = todo.front();
        todo.pop();
        const float x = coord(i), z = coord(j);
        const auto g = ground(x, z);
        if (g && *g > 0.6f) continue;  // a solid stands here (a rail, a bench): no floor
        if (!g || *g < -0.2f) {
            if (++holes <= 5)
                ADD_FAILURE() << "no ground at (" << x << ", " << z << "): a car falls through";
            continue;
        }
        if (x < kWest - 5.0f || x > kEast + 5.0f || z < kSouth - 5.0f || z > kNorth + 5.0f) {
            if (++escapes <= 5)
                ADD_FAILURE() << "a car gets out of the map at (" << x << ", " << z << ")";
            continue;
        }
        reached.push_back({x, *g, z});
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int a = i + di[k], b = j + dj[k];
            if (a < 0 || b < 0 || a >= n || b >= n) continue;
            char& s = seen[static_cast<std::size_t>(a) * n + b];
            if (s) continue;
            const Vec3 from(x, *g + 0.8f, z);
            const Vec3 dir(static_cast<float>(di[k]), 0.0f, static_cast<float>(dj[k]));
            // Room for half a car's width past the next centre, or it is not entered.
            if (world->raycast(from, dir, kCell + 0.9f)) continue;
            s = 1;
            todo.push({a, b});
        }
    }
    EXPECT_EQ(holes, 0);
    EXPECT_EQ(escapes, 0);
    // The city's streets, the banks and the bridges: most of 740 x 820 m.
    EXPECT_GT(reached.size(), 60000u);

    // Drop a car-sized box over every 40 m of what was reached.
    std::vector<GameObject*> boxes;
    for (const Vec3& p : reached) {
        if (std::fmod(std::abs(p.x - 1.0f), 40.0f) >= kCell ||
            std::fmod(std::abs(p.z - 1.0f), 40.0f) >= kCell)
            continue;
        GameObject& b = f.eng.create_object("DropBox");
        b.transform().set_position({p.x, p.y + 2.0f, p.z});
        b.add_component<engine::Rigidbody>().mass = 1250.0f;
        b.add_component<engine::BoxCollider>().size = Vec3(1.8f, 1.5f, 4.5f);
        boxes.push_back(&b);
    }
    ASSERT_GT(boxes.size(), 100u);
    f.run_real(3.0);
    int fell = 0;
    for (GameObject* b : boxes) {
        const Vec3 p = b->transform().position();
        if (p.y < 0.5f && ++fell <= 5)
            ADD_FAILURE() << "a box dropped near (" << p.x << ", " << p.z << ") sank to y " << p.y;
    }
    EXPECT_EQ(fell, 0);
}

// --- What gives way and what stops a car ----------------------------------------

struct Crash {
    const char* name;
    const char* target;  // the object driven into
    Vec3 start;          // where the car starts, heading at the target
    float yaw;           // degrees
    bool gives_way;
};
void PrintTo(const Crash& c, std::ostream* os) {
    *os << c.name;
}

class CityCrash : public ::testing::TestWithParam<Crash> {};

// A taxi coasting at 50 km/h into a light prop knocks it over and keeps most of
// its speed; into a building or the map's edge it stops there.
TEST_P(CityCrash, LightPropsGiveWayHeavyThingsStop) {
    const Crash tc = GetParam();
    City f;
    ASSERT_TRUE(f.start(1, 1)) << f.error;
    GameObject* target = f.at(tc.target);
    ASSERT_NE(target, nullptr) << tc.target;
    GameObject* taxi = nullptr;
    for (const auto& car : f.level(1, 1).Cars)
        if (car && car->name == "Taxi") taxi = car.get();
    ASSERT_NE(taxi, nullptr);
    GameObject& car = f.eng.instantiate(*taxi, tc.start, engine::euler(0.0f, tc.yaw, 0.0f));
    car.tag = "Untagged";  // not the level's vehicle
    auto* cc = car.get_component<engine::CarController>();
    auto* rb = car.get_component<engine::Rigidbody>();
    ASSERT_TRUE(cc && rb);
    cc->can_control = true;
    f.step(2);
    const Vec3 heading = car.transform().forward();
    const Vec3 start = car.transform().position();
    // What the car will meet first, from just ahead of its bumper at bonnet height.
    engine::RaycastOptions skip_self;
    skip_self.ignore = rb;
    auto hit = engine::PhysicsWorld::of(f.eng)->raycast(start + heading * 2.5f + Vec3(0, 0.2f, 0),
                                                        heading, 40.0f, skip_self);
    ASSERT_TRUE(hit.has_value()) << "nothing ahead of the car";
    ASSERT_TRUE(hit->collider->game_object().transform().is_child_of(target->transform()) ||
                &hit->collider->game_object() == target)
        << "the car would meet " << hit->collider->game_object().path() << " first";
    const float contact = hit->distance + 2.5f - 2.25f;  // travel until the bumper touches
    const Vec3 target_at = target->transform().position();
    // A lamp nobody touches stands where it was put (light props rest asleep).
    GameObject* bystander = f.at("World/Blocks/Block_-80_-240/Lamp3/Post");
    ASSERT_NE(bystander, nullptr);
    const Vec3 bystander_at = bystander->transform().position();
    rb->set_velocity(heading * 14.0f);
    float before = 0.0f, slowest = 1e9f, travelled = 0.0f;
    for (int i = 0; i < 150; ++i) {  // 2.5 s
        f.step(1);
        const float speed = glm::dot(rb->velocity(), heading);
        travelled = glm::dot(car.transform().position() - start, heading);
        if (travelled < contact - 1.0f)
            before = speed;
        else
            slowest = std::min(slowest, speed);
    }
    ASSERT_GT(before, 11.0f);
    ASSERT_LT(slowest, 1e8f) << "the car never got to " << tc.target;
    EXPECT_LT(glm::length(bystander->transform().position() - bystander_at), 0.01f);
    EXPECT_GT(bystander->transform().up().y, 0.9999f);
    if (tc.gives_way) {
        EXPECT_GT(slowest, 0.7f * before) << "from " << before << " m/s down to " << slowest;
        EXPECT_GT(travelled, contact + 5.0f) << "the car did not drive on";
        const Vec3 moved = target->transform().position() - target_at;
        EXPECT_GT(glm::length(moved), 0.5f) << tc.target << " did not move";
    } else {
        EXPECT_LT(slowest, 0.3f * before) << "from " << before << " m/s only down to " << slowest;
        EXPECT_LT(travelled, contact + 0.5f) << "drove into it";
        EXPECT_LT(glm::length(target->transform().position() - target_at), 0.01f);
    }
}

// The lamp at the south-west corner of the block at (-240, -160) stands at
// (-271, -191), on the pavement strip outside the buildings; the taxi runs along
// that strip. The building is approached across the street west of its block.
INSTANTIATE_TEST_SUITE_P(
    Taxi, CityCrash,
    ::testing::Values(Crash{"LampPost",
                            "World/Blocks/Block_-240_-160/Lamp0/Post",
                            {-271.0f, 0.8f, -172.0f},
                            180.0f,
                            true},
                      Crash{"Building",
                            "World/Blocks/Block_-240_-160/Building0",
                            {-296.0f, 0.65f, -175.0f},
                            90.0f,
                            false},
                      Crash{"EdgeWall", "World/Boundary", {-300.0f, 0.65f, -60.0f}, 270.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The passenger --------------------------------------------------------------

// In the first chapter the pick-up seats the passenger in the car: the figure,
// which has no sitting pose, stays under the roof (it used to stand through it).
TEST(CityPassenger, SeatedPassengerStaysUnderTheRoof) {
    City f;
    ASSERT_TRUE(f.start(0, 1)) << f.error;
    game::LevelHandler& lh = f.level(0, 1);
    ASSERT_FALSE(lh.isParking);
    GameObject* car = lh.current_car();
    ASSERT_NE(car, nullptr);
    GameObject* stop = lh.picDropTarget.get();
    ASSERT_NE(stop, nullptr);
    auto* trigger = stop->get_component<game::PickDropTrigger>();
    ASSERT_NE(trigger, nullptr);
    GameObject* passenger = trigger->Driver.get();
    ASSERT_NE(passenger, nullptr);
    car->transform().set_position(stop->transform().position());
    f.run_real(1.0);
    // The car's outer hull (its Park collider) bounds the roof.
    const engine::Collider* hull = nullptr;
    for (auto* c : car->get_components_in_children<engine::Collider>(true))
        if (c->game_object().compare_tag("Park")) hull = c;
    ASSERT_NE(hull, nullptr);
    // Seated: the figure's feet are within the car's footprint.
    const Vec3 feet = passenger->transform().position();
    const Vec3 local = car->transform().inverse_transform_point(feet);
    ASSERT_LT(std::abs(local.x), 1.0f) << "the passenger is not in the car";
    ASSERT_LT(std::abs(local.z), 2.3f) << "the passenger is not in the car";
    auto* box = dynamic_cast<const engine::BoxCollider*>(hull);
    ASSERT_NE(box, nullptr);
    const float roof = hull->world_center().y + box->size->y * 0.5f;
    for (auto* mr : passenger->get_components_in_children<engine::MeshRenderer>(true)) {
        const auto prim = mr->primitive();
        ASSERT_TRUE(prim.has_value());
        for (Vec3 p : inner_points(*prim)) {
            const Vec3 w = mr->transform().transform_point(p);
            EXPECT_LT(w.y, roof) << mr->game_object().path() << " pokes through the roof at "
                                 << where(w);
        }
    }
}

}  // namespace world_checks
