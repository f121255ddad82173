#pragma once
// A pedestrian: a figure walking an authored path (a PathMover on the same
// object, if any) with a looping walk clip, and a trigger volume round it. The
// first body to enter the volume knocks it down: in chapter 0 that is one more
// casualty for the level controller (50 coins off the reward) and the
// score-deduction animation; the "death" clip and the death sound play, the
// path mover stops, and 2.5 seconds of scaled time later the figure is gone. A
// third casualty in chapter 0 fails the level at that moment.
//
// Only a pedestrian whose own object is tagged "Passenger" can be hit, and only
// once (`once`): a car still inside it, or backing over it, counts nothing more.
//
// What knocks it down is a body's solid collider: other trigger volumes (a
// checkpoint arch, a traffic car's sensor) are not bodies, and the ground or a
// wall it walks past has no body. Traffic cars (tagged "Traffic") pass it by:
// their paths share its crossings, and a casualty the player did not cause must
// not cost the player's reward or fail the level.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
class PathMover;
}  // namespace engine

namespace game {

class CharacterAnimScript : public engine::Component {
public:
    static constexpr float kRemoveDelay = 2.5f;  // seconds of scaled time
    static constexpr int kFatalCasualties = 3;   // in chapter 0 this many fail the level

    bool once = false;
    engine::Ref<engine::PathMover> pathMover;  // set when enabled, if there is one

    void on_enable() override;
    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    // Stops the walk, waits, fails the level after the third casualty, hides the figure.
    engine::Routine Removal();

private:
    static bool knocks_down(const engine::Collider& other);
};

}  // namespace game
