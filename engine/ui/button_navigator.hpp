#pragma once
// Moving between on-screen buttons with keys or a pad: pushing an axis past
// `threshold` (arrow keys, WASD, a stick) moves the focus to the nearest
// button in that direction; a key of `submit_keys` presses the focused button
// as a tap would. The first push with nothing focused focuses the top-left
// button. Only buttons a tap could reach take the focus: active, interactable
// and not covered at their centre by something drawn above them, so an open
// dialog keeps the focus among its own buttons. The focused button is drawn
// `focus_scale` times its size.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

class ButtonNavigator : public Component {
public:
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";  // positive is up the screen
    std::vector<std::string> submit_keys = {"submit", "space"};
    float threshold = 0.5f;
    float focus_scale = 1.1f;

    Button* focused() const { return focus_.get(); }

    void on_update() override;
    void on_disable() override;
    void fields(Fields& f) override;

private:
    struct Candidate {
        Button* button;
        Vec2 centre;
    };
    std::vector<Candidate> reachable() const;
    void set_focus(Button* button);

    Ref<Button> focus_;
    Vec3 focus_scale_before_{1.0f};
    Vec2 last_axes_{0.0f};
};

}  // namespace engine
