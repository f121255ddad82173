#include "game/level/FreeModeHandler.hpp"

#include <string>

#include "engine/anim/minimap.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/math.hpp"
#include "engine/store/store.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"

namespace game {

namespace {

// The flying vehicle's origin sits this much higher above the road than a
// ground vehicle's (metres): put where the car was, it stands on its skids
// instead of half inside the street.
constexpr float kFlyCarLift = 1.0f;

// Lent vehicle: one visit fewer on it, when it is the one chosen.
void lower_lent_vehicle_count(engine::Engine& eng, std::int32_t car_number) {
    engine::Store* store = eng.get<engine::Store>();
    if (!store) return;
    const std::int32_t left = store->get_int(keys::REWARDED_VEHICLE_COUNT, 0);
    if (left > 0 && store->get_int(keys::REWARDED_VEHICLE, 0) == car_number)
        store->set_int(keys::REWARDED_VEHICLE_COUNT, left - 1);
}

// Heading only: a vehicle taking the place of one that lies tipped still
// stands upright.
engine::Quat upright(const engine::Quat& q) {
    const engine::Vec3 f = q * engine::Vec3(0.0f, 0.0f, 1.0f);
    if (f.x * f.x + f.z * f.z < 1e-6f) return engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return engine::look_rotation(engine::Vec3(f.x, 0.0f, f.z), engine::Vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

void FreeModeHandler::on_start() {
    CarNumber = GameConstants::carNumber;
    // The handler's chapter entry is part of the gameplay scene in every
    // chapter; outside free roam the level's own set-up already counts the
    // start, so only a free-roam visit is charged here.
    Gameplay_Script_Handler* c = level_controller();
    if (!c || c->chapterIndex != kFreeRoamChapter) return;
    lower_lent_vehicle_count(engine(), CarNumber);
    show(Checkpoint, true);
}

engine::GameObject* FreeModeHandler::vehicle_template(
    const std::vector<engine::Ref<engine::GameObject>>& list, const char* list_name,
    int number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < list.size() &&
        list[static_cast<std::size_t>(number)])
        return list[static_cast<std::size_t>(number)].get();
    engine::GameObject* first = nullptr;
    for (const auto& t : list) {
        if (t) {
            first = t.get();
            break;
        }
    }
    engine::log_line("FreeModeHandler " + game_object().path() + ": " + list_name +
                     " has no vehicle " + std::to_string(number) +
                     (first ? "; the first one is used" : " and no other vehicle"));
    return first;
}

void FreeModeHandler::InitializeMode() {
    engine().set_time_scale(1.0f);
    Gameplay_Script_Handler* c = level_controller();
    if (!c) {
        engine::log_line("FreeModeHandler: no level controller; free roam cannot start");
        return;
    }
    start_point_ = engine().random().range(0, static_cast<int>(PlayerPos.size()));
    const engine::GameObject* at =
        PlayerPos.empty() ? nullptr : PlayerPos[static_cast<std::size_t>(start_point_)].get();
    if (!at) {
        engine::log_line("FreeModeHandler " + game_object().path() + ": PlayerPos " +
                         (PlayerPos.empty()
                              ? std::string("is empty")
                              : "entry " + std::to_string(start_point_) + " is missing") +
                         "; the vehicle starts at the handler's object");
        at = &game_object();
    }
    engine::GameObject* templ = vehicle_template(rideCars, "rideCars", GameConstants::carNumber);
    if (!templ) return;
    engine::GameObject& car =
        engine().instantiate(*templ, at->transform().position(), at->transform().rotation());
    ridecar.reset(&car);
    c->carObject.reset(&car);
    // No objective dialog opens at the start of free roam, so nothing else
    // hands the controls over: the player drives at once.
    if (auto* cc = car.get_component<engine::CarController>()) cc->can_control = true;
    show(c->carCamera, true);
    ActiveComponents();
}

void FreeModeHandler::ActiveComponents() {
    Gameplay_Script_Handler* c = level_controller();
    if (!c) return;
    c->hide_all_game_play_buttons();
    engine::GameObject* vehicle = c->carObject.get();
    c->isGroundCar = vehicle && vehicle->get_component<engine::CarController>() != nullptr;
    if (c->isGroundCar) {
        show(c->carCamera, true);
        // The car camera follows whatever it was given last; a camera left on
        // a vehicle of the previous scene or a deactivated one shows nothing
        // the player drives.
        auto* cam = c->carCamera ? c->carCamera->get_component<engine::CarCamera>() : nullptr;
        if (cam) {
            cam->target.reset(vehicle);
            cam->snap();
        }
    } else if (vehicle) {
        follow_with_flying_camera(*vehicle);
    }
    show(c->mapObject, true);
    if (c->minimap) c->minimap->target.reset(vehicle);
    c->show_all_game_play_buttons();
}

void FreeModeHandler::ChangeCar(std::int32_t to_mode) {
    if (to_mode == 1)
        to_fly_mode();
    else
        to_ride_mode();
}

void FreeModeHandler::to_fly_mode() {
    Gameplay_Script_Handler* c = level_controller();
    if (!c) return;
    engine::GameObject* templ =
        flycar ? nullptr : vehicle_template(flyingCars, "flyingCars", GameConstants::carNumber);
    // Without a flying vehicle to change into, the player keeps driving rather
    // than being left with no vehicle at all.
    if (!flycar && !templ) return;
    fly = true;
    show(ridecar, false);
    c->isGroundCar = false;
    show(c->carCamera, false);
    if (!flycar) {
        const engine::Transform* at = fly_spawn_point();
        const engine::Transform& from = at ? *at : transform();
        engine::GameObject& heli =
            engine().instantiate(*templ, from.position() + engine::Vec3(0.0f, kFlyCarLift, 0.0f),
                                 upright(from.rotation()));
        flycar.reset(&heli);
        follow_with_flying_camera(heli);
        if (c->minimap) c->minimap->target.reset(&heli);
    } else {
        if (ridecar) {
            const engine::Transform& from = ridecar->transform();
            flycar->transform().set_position_and_rotation(
                from.position() + engine::Vec3(0.0f, kFlyCarLift, 0.0f), upright(from.rotation()));
        }
        flycar->set_active(true);
        follow_with_flying_camera(*flycar);
    }
    c->carObject = flycar;
    c->show_all_game_play_buttons();
}

void FreeModeHandler::to_ride_mode() {
    Gameplay_Script_Handler* c = level_controller();
    if (!c) return;
    fly = false;
    show(ridecar, true);
    show(c->carCamera, true);
    if (flycar) {
        if (ridecar) {
            const engine::Transform& from = flycar->transform();
            ridecar->transform().set_position_and_rotation(from.position(), from.rotation());
        }
        flycar->set_active(false);
    }
    c->carObject = ridecar;
    show(c->flyingCamera, false);
}

const engine::Transform* FreeModeHandler::fly_spawn_point() const {
    Gameplay_Script_Handler* c = level_controller();
    const int drawn = c ? c->FreeModeRandomValue : -1;
    engine::GameObject* mission = nullptr;
    if (c && drawn >= 0 && static_cast<std::size_t>(drawn) < c->rideLevels.size())
        mission = c->rideLevels[static_cast<std::size_t>(drawn)].get();
    const LevelHandler* lh = mission ? mission->get_component<LevelHandler>() : nullptr;
    if (lh && lh->PlayerPos) return &lh->PlayerPos->transform();
    engine::log_line("FreeModeHandler: ride mission " + std::to_string(drawn) +
                     " has no PlayerPos; the flying vehicle appears at the ground vehicle");
    return ridecar ? &ridecar->transform() : nullptr;
}

void FreeModeHandler::follow_with_flying_camera(engine::GameObject& vehicle) {
    Gameplay_Script_Handler* c = level_controller();
    if (!c) return;
    auto* follow = c->flyingCamera ? c->flyingCamera->get_component<FollowTargetCamera>() : nullptr;
    if (follow) {
        follow->Target.reset(&vehicle);
        follow->snap();
    } else {
        engine::log_line("FreeModeHandler: flyingCamera has no FollowTargetCamera to follow " +
                         vehicle.name);
    }
    show(c->flyingCamera, true);
}

void FreeModeHandler::fields(engine::Fields& f) {
    f("CarNumber", CarNumber);
    f("rideCars", rideCars);
    f("objectiveCheck", objectiveCheck);
    f("PlayerPos", PlayerPos);
    f("flyingCars", flyingCars);
    f("fly", fly);
    f("Checkpoint", Checkpoint);
}

}  // namespace game
