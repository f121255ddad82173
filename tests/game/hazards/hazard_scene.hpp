#pragma once
// The mission test scene with what the hazards look for: the player's vehicle
// with both tagged colliders ("Park" and the "Player" hull under Body), and
// the level's respawn point (LevelHandler.PlayerPos).
#include <string>

#include "engine/core/log.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace hazards_test {

using engine::GameObject;
using engine::Vec3;

struct Car {
    missions_test::Vehicle v;
    engine::BoxCollider* hull = nullptr;  // tagged "Player"
    GameObject& root() const { return *v.root; }
    engine::Rigidbody& body() const { return *v.body; }
};

struct HazardScene : missions_test::MissionScene {
    missions_test::Controller c = controller(1);
    GameObject& player_pos = object("PlayerPos", true, c.level);

    HazardScene() {
        player_pos.transform().set_position(Vec3(0, 1, -200));
        player_pos.transform().set_rotation(engine::euler(0, 30, 0));
        c.level_handler->PlayerPos.reset(&player_pos);
    }

    // The player's vehicle at `at` with the Park collider and the Player hull.
    Car car(Vec3 at = Vec3(0, 0, -50)) {
        Car k;
        k.v = vehicle(&c, at);
        GameObject* body = k.v.park->game_object().parent();
        GameObject& hull = object("PlayerHull", true, body);
        hull.tag = "Player";
        k.hull = &hull.add_component<engine::BoxCollider>();
        k.hull->size = Vec3(0.9f);
        return k;
    }

    bool failed() const { return c.gp->level_complete_or_fail_event; }
    int vibrations() const { return platform.vibrations; }
};

}  // namespace hazards_test
