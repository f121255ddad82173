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

namespace engine {
class CarCamera;
}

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
    // The opening: the cutscene parts when the level has them, then the vehicle,
    // the camera and the HUD. From kSkipAfter seconds into the cutscene a tap, the
    // back key or Space skips it: every wait left in it ends at once, so the
    // routine runs the same steps to the same end state, only sooner. A hint
    // (the HUD note kSkipHintNote) says so meanwhile.
    engine::Routine CutSceneDealy();
    static constexpr float kSkipAfter = 1.0f;  // seconds of real time
    static constexpr const char* kSkipHintNote = "SkipHintNote";
    static constexpr const char* kSkipHintText = "Tap or press Space to skip";
    // True while the opening cutscene plays (from its start to its last part).
    bool cutscene_playing() const { return cutscene_playing_; }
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
    // A real-time wait of the cutscene that a skip ends early.
    engine::WaitUntil cutscene_wait(float seconds);
    bool skip_pressed() const;
    // The ground vehicle gets a crash sound and the camera's shake on impacts.
    static void feel_impacts(engine::GameObject& vehicle, engine::CarCamera& camera);
    void begin_cutscene();
    void end_cutscene();

    engine::Ref<engine::GameObject> car;
    engine::RoutineId opening_;
    bool cutscene_playing_ = false;
    bool cutscene_skipped_ = false;
    bool skip_hint_shown_ = false;
    double cutscene_started_ = 0.0;  // real seconds
};

}  // namespace game
