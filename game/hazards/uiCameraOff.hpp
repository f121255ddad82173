#pragma once
// When its object is enabled: the HUD camera (cameraUI) and the active object
// named "End_Camera" are deactivated. Without an active "End_Camera" (every
// level but a chapter-5 finish, and the finish before it is reached) only the
// HUD camera goes, and the absence is logged once per enable: nothing else is
// searched for or switched in its place.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class uiCameraOff : public engine::Component {
public:
    engine::Ref<engine::GameObject> cameraUI;

    void on_enable() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
