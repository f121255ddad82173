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
    // Keys pressed while a full-screen advert is up (action names): true when
    // one is up, which takes them all. Back, submit or space work an
    // interstitial's close button (once it allows it), back a rewarded video's,
    // so a keyboard or pad player is never stuck behind an advert.
    bool keys(const std::vector<std::string>& pressed);

    // The close button of the full-screen overlay.
    static render::PixelRect close_button(float w, float h);

private:
    engine::LocalAdService& ads_;
};

}  // namespace app
