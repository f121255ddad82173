#pragma once
// A passenger stop. The player's vehicle (recognised by its "Park" collider, two
// levels below the vehicle root that carries the rigid body) is caught, frozen
// and aligned with the stop, then by `type`:
//   PickUp               door cutscene, then the drop-off stop appears;
//   Drop                 door cutscene, then the level ends (4.3 s scaled);
//   firstLevelCutScene   the level ends 0.4 s later, no cutscene;
//   secondLevelCutScene  caught and aligned only.
// In a parking level (LevelHandler::isParking) any stop is a parking spot: the
// vehicle is held there and the level ends 2 s of real time after arrival.
// A stop whose object is named "Drop" turns the vehicle the other way (-90
// degrees from its forward instead of +90) and holds it 4.5 s instead of 3.8.
#include <cstdint>

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

class PickDropTrigger : public engine::Component {
public:
    enum class Type : std::int32_t {
        PickUp = 0,
        Drop = 1,
        firstLevelCutScene = 2,
        secondLevelCutScene = 3,
    };

    engine::Ref<engine::GameObject> Cutscene;      // shown while the stop's scene plays
    engine::Ref<engine::GameObject> GroundCamera;  // hidden in the cutscene (ground vehicle)
    Type type = Type::PickUp;
    engine::Ref<engine::GameObject> DropTarget;  // next stop, shown after a pick-up
    engine::Ref<engine::GameObject> Driver;      // the passenger figure
    engine::Ref<engine::Animator> DoorAnimator;  // run time: the vehicle's door, may stay empty
    bool enter = false;                          // run time: the stop was reached
    engine::Ref<engine::GameObject> Player;      // run time: the vehicle found at arrival
    bool once = false;                           // run time: the parking finish started

    void on_create() override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    void Reached();
    engine::Routine pickUpTriggerReached();
    engine::Routine DropTriggerReached();
    engine::Routine Drop_firstlevel();
    engine::Routine DelayedOff();

private:
    engine::Routine level_end();
    engine::GameObject* camera() const;
    engine::GameObject* find_vehicle() const;
    void take_vehicle_parts(engine::GameObject& vehicle, bool ground);

    // The body caught last, for the pick-up's early release (see pickUpTriggerReached).
    engine::Ref<engine::Rigidbody> held_;
};

}  // namespace game
