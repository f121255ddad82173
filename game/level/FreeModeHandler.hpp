#pragma once
// Free roam (chapter 4): the player drives the whole city in a ground vehicle;
// markers in the world (CheckPoints tagged "ridemode" / "flymode") switch into
// the flying vehicle or back and open a short mission drawn from the level
// controller's rideLevels or flyLevels. This component sits on the chapter
// entry at index 4 of the controller's `chapters`; it spawns both vehicles,
// switches between them and keeps the cameras, the minimap and the
// controller's vehicle reference in step.
//
// Two modes: ride (`fly` false, the ground vehicle active) and fly (`fly`
// true, the flying vehicle active). Fly mode has no way back: the markers do
// nothing while `fly` is set, so it lasts until the gameplay scene reloads
// (after the mission's drop-off, or the result panel's next button).
//
// The vehicle number indexes both rideCars and flyingCars: the chosen vehicle
// decides the ground and the flying vehicle of a visit.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class FreeModeHandler : public engine::Component {
public:
    // --- Authored in the scene, and run-time state, in declaration order ---
    std::int32_t CarNumber = 0;                                   // copy of carNumber at start
    std::vector<engine::Ref<engine::GameObject>> rideCars;        // templates by vehicle number
    std::vector<engine::Ref<engine::GameObject>> objectiveCheck;  // not read by any operation
    std::vector<engine::Ref<engine::GameObject>> PlayerPos;       // start points; one is drawn
    std::vector<engine::Ref<engine::GameObject>> flyingCars;      // templates by vehicle number
    bool fly = false;                                             // fly mode
    engine::Ref<engine::GameObject> Checkpoint;                   // the free-roam marker group

    // Start of free roam (called by the level controller in chapter 4): a
    // ground vehicle at a drawn start point, the car camera, the HUD.
    void InitializeMode();
    // Binds the cameras, minimap and HUD to the controller's current vehicle.
    void ActiveComponents();
    // 1: to fly mode; any other value: to ride mode. The markers call it twice
    // a switch, on entry and 1 s later.
    void ChangeCar(std::int32_t mode);

    // The spawned vehicles (empty until spawned, or once destroyed).
    engine::GameObject* ride_car() const { return ridecar.get(); }
    engine::GameObject* fly_car() const { return flycar.get(); }
    // Index into PlayerPos of the start point drawn by the last InitializeMode; -1 before.
    int start_point() const { return start_point_; }

    void on_start() override;
    void fields(engine::Fields& f) override;

private:
    void to_fly_mode();
    void to_ride_mode();
    // The template at `number` of `list`, or the first one there is (logged); nullptr when none.
    engine::GameObject* vehicle_template(const std::vector<engine::Ref<engine::GameObject>>& list,
                                         const char* list_name, int number) const;
    // Where the flying vehicle first appears: the PlayerPos of the ride
    // mission drawn by the marker; the ground vehicle's pose when there is none.
    const engine::Transform* fly_spawn_point() const;
    void follow_with_flying_camera(engine::GameObject& vehicle);

    engine::Ref<engine::GameObject> ridecar;
    engine::Ref<engine::GameObject> flycar;
    std::int32_t mode = 1;  // set at construction; not read by any operation
    int start_point_ = -1;
};

}  // namespace game
