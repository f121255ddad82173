/*
 * Holds a star rating from the tap until it is submitted. A tap stores the number and redraws the
 * row, and submitting picks the store page or the feedback mail by it. Enabling the dialog starts
 * again from no stars.
 */
#include "game/frontend/RateSystem.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/services/ad_service.hpp"
#include "game/ads/AdsUtility.hpp"

namespace game {

namespace {

constexpr int kStarCount = 5;

}  // namespace

void RateSystem::on_enable() {
    starsRated = 0;
    light(0);
}

void RateSystem::light(int count) {
    engine::GameObject* stars = Stars.get();
    if (!stars) return;
    // The child count bounds the loop as well, so a row with fewer than five children is lit as
    // far as it goes. Child i is star i + 1: a count of 3 lights children 0, 1 and 2.
    for (int i = 0;
         i < kStarCount && static_cast<std::size_t>(i) < stars->transform().child_count(); ++i) {
        auto* image = stars->transform()
                          .child(static_cast<std::size_t>(i))
                          .game_object()
                          .get_component<engine::Image>();
        if (image) image->sprite = i < count ? ClickedStar : UnclickedStar;
    }
}

void RateSystem::starCliked(int index) {
    if (SubmitButton) SubmitButton->set_active(true);
    starsRated = index;
    light(index);
}

void RateSystem::RateUsSubmit() {
    if (RateUsBox) RateUsBox->set_active(false);
    if (ThanksBox) ThanksBox->set_active(true);
    if (starsRated > 3) {
        AdsUtility::openRateApp();
        return;
    }
    engine::AdService* ads = AdsUtility::service();
    AdsUtility::sendFeedbackEmail(ads ? ads->support_address() : std::string());
}

void RateSystem::fields(engine::Fields& f) {
    f("ClickedStar", ClickedStar);
    f("UnclickedStar", UnclickedStar);
    f("contentText", contentText);
    f("starsRated", starsRated);
    f("Stars", Stars);
    f("RateUsBox", RateUsBox);
    f("ThanksBox", ThanksBox);
    f("SubmitButton", SubmitButton);
}

}  // namespace game
