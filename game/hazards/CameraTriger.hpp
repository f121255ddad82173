#pragma once
// Camera pull-in: when the player's hull ("Player") enters, the chase camera
// moves to a distance of 9.5 m and a height of 4 m (from the dusk chapters'
// 12 m and 5 m), for narrow places where the far view would sit in the walls.
// It stays there for the rest of the level.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/vehicle/car_camera.hpp"

namespace game {

class CameraTriger : public engine::Component {
public:
    engine::Ref<engine::CarCamera> camera;

    static constexpr float kDistance = 9.5f;  // metres behind the car
    static constexpr float kHeight = 4.0f;    // metres above it

    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
