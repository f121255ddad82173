#pragma once
// Minimap: keeps its own object (the minimap camera) `height` metres above its
// target, looking straight down, in on_late_update so it sees where the target
// ended the frame. The renderer draws the view later with an orthographic
// projection of half-height `orthographic_size` metres.
//
// With rotate_with_target the map turns so the target's forward points up the
// screen; otherwise world forward (+Z) is up. With no target it stays put.
//
// `view` is the UI object whose Image shows the map: while both are active the
// renderer draws the top-down view into a texture of the image's size and
// shows it in place of the image's sprite (the image's alpha still applies).
//
// `marks` are drawn over that view (see minimap_marks.hpp); they are run-time
// data a game fills each frame, not authored fields.
#include <string>

#include "engine/anim/minimap_marks.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Minimap final : public Component {
public:
    float height = 100.0f;  // metres above the target
    Ref<GameObject> target;
    float orthographic_size = 60.0f;  // half the view's height, metres
    bool rotate_with_target = false;
    Ref<GameObject> view;  // the UI image the map is shown in; none: not drawn
    MapMarks marks;        // drawn over the view; kept until changed

    // The pose the minimap takes for a target at `position` facing `yaw` degrees.
    Vec3 view_position(Vec3 target_position) const;
    Quat view_rotation(float target_yaw) const;
    // How an image of `image_size` pixels shows the ground from where the
    // minimap is now.
    MapFrame frame(Vec2 image_size) const;

    // The first problem with the authored values ("height: ..."), or "".
    // A broken minimap logs it and stays where it is.
    std::string check() const;

    void on_late_update() override;
    void fields(Fields& f) override;

private:
    std::string reported_;
};

}  // namespace engine
