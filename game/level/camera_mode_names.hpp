#pragma once
// What the HUD calls each chase camera mode when it is switched to, and the
// note that says it.
#include "engine/vehicle/car_camera.hpp"

namespace game {

inline const char* camera_mode_name(engine::CarCameraMode mode) {
    switch (mode) {
        case engine::CarCameraMode::ThirdPerson:
            return "Chase camera";
        case engine::CarCameraMode::Bumper:
            return "Bumper camera";
        case engine::CarCameraMode::Top:
            return "Top camera";
        case engine::CarCameraMode::Cinematic:
            return "Orbit camera";
    }
    return "Camera";
}

// The HUD object whose note names the camera mode, and for how long (s, real time).
inline constexpr const char* kCameraModeNote = "CameraModeNote";
inline constexpr float kCameraModeNoteSeconds = 1.5f;

}  // namespace game
