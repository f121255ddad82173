#pragma once
// The set-up of one level: where the player's vehicle starts, which vehicle
// templates it spawns, the objective text, the mission targets and the opening
// cutscene (up to three parts with fades between them). Every level of every
// chapter is an inactive object of the gameplay scene carrying one of these;
// the level controller activates it and calls InitializeLevel after the
// objective dialog's OK or its ride cancel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class LevelHandler : public engine::Component {
public:
    // Copy of GameConstants::carNumber taken before the first frame.
    std::int32_t CarNumber = 0;
    // Start pose of the player's vehicle (this object's transform); also the
    // respawn point of hazards.
    engine::Ref<engine::GameObject> PlayerPos;
    bool hasCutScene = false;
    float delay = 0.0f;  // not read by any operation
    engine::Ref<engine::GameObject> cutscene;
    // Cutscene parts, each optional: 3 s, 2 s and 3 s of real time.
    engine::Ref<engine::GameObject> limoPart;
    engine::Ref<engine::GameObject> girlPart;
    engine::Ref<engine::GameObject> sittingPart;
    std::string mainObjective;                    // shown in the objective dialog
    std::string levelObjective;                   // not read by any operation
    bool isParking = false;                       // the level ends by parking at the drop-off
    engine::Ref<engine::GameObject> environment;  // activated when created
    // Vehicle templates by vehicle number.
    std::vector<engine::Ref<engine::GameObject>> Cars;
    // Chapter 0 with vehicles 0..3: the driver figure is shown.
    bool isDriver = false;
    engine::Ref<engine::GameObject> picDropTarget;  // pick-up and drop-off target
    engine::Ref<engine::GameObject> parkingSpot;
    std::vector<engine::Ref<engine::GameObject>> checkpoints;  // not read
    engine::Ref<engine::GameObject> checkpointObject;          // checkpoint group
    std::int32_t currentCheck = 0;                             // not read

    // Starts the opening routine, then raises the gameplay music to 0.5.
    void InitializeLevel();
    engine::Routine CutSceneDealy();
    // Free-roam mission opens: targets of the mission (parking spot and
    // checkpoints only while the free-roam handler is in fly mode).
    void TurnOnCheckPointsForFreeMode();
    // Throttle slider to 0; the helicopter back on the ground with its engine off.
    void ResetHelicopterController();
    // 2 s of real time later: car camera distance 12, height 5.
    engine::Routine ChangeCameraHeight();
    // 4 s of real time later: hides the controller's map arrow.
    engine::Routine DisableMapArrow();
    // The object tagged "body" gets local scale (1.1, 1, 1).
    void CarBodyScale();

    // The player's vehicle in this level (empty until spawned, outside free roam).
    engine::GameObject* current_car() const { return car.get(); }

    void on_create() override;
    void on_start() override;
    void fields(engine::Fields& f) override;

private:
    engine::Ref<engine::GameObject> car;
    engine::RoutineId opening_;
};

}  // namespace game
