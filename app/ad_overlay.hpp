#pragma once
// Draws what the local ad service has on screen (banners, the full-screen
// interstitial with its close button, the rewarded video's countdown) and
// routes presses on those to the service. Adverts sit over everything else and
// take the presses that land on them.
#include <string>
#include <vector>

#include "app/render/overlay.hpp"
#include "engine/input/input.hpp"
#include "engine/services/local_ad_service.hpp"

namespace app {

class AdOverlayView {
public:
    explicit AdOverlayView(engine::LocalAdService& ads) : ads_(ads) {}

    // Queues the drawing for a screen of `w` x `h` pixels.
    void draw(render::Overlay& overlay, float w, float h, double now) const;
    // A press at `point` (pixels, origin bottom left): true when an advert took it.
    bool press(engine::Vec2 point, float w, float h);
    // Once a frame, after the window fed `input` and before the game reads it.
    // A full-screen advert takes everything: its presses, "back" (which closes
    // it once its close button works, as the button would; "submit" and
    // "space" close an interstitial too, so a keyboard or pad player is never
    // stuck behind one; a rewarded video closed early grants nothing, so only
    // back leaves it) and every other
    // key, axis and touch, which the game below never sees, down to the frame
    // that closes it. A banner takes the presses that land on it.
    void route_input(engine::Input& input, float w, float h);

    // The close button of the full-screen overlay.
    static render::PixelRect close_button(float w, float h);

private:
    void close();  // the close button, or "back"

    engine::LocalAdService& ads_;
};

}  // namespace app
