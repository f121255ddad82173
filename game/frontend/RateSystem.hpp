#pragma once
// The five-star rating dialog: a tap on star n lights stars 1..n; submitting
// sends a rating of 4 or 5 to the store page and 1 to 3 to a feedback mail,
// and swaps the stars for a thank-you box. Nothing is stored.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class RateSystem : public engine::Component {
public:
    engine::SpriteName ClickedStar;
    engine::SpriteName UnclickedStar;
    engine::Ref<engine::Text> contentText;
    std::int32_t starsRated = 0;
    engine::Ref<engine::GameObject> Stars;  // children 0..4: stars 1..5, each an Image
    engine::Ref<engine::GameObject> RateUsBox;
    engine::Ref<engine::GameObject> ThanksBox;
    engine::Ref<engine::GameObject> SubmitButton;

    void on_enable() override;
    void starCliked(int index);
    void RateUsSubmit();

    void fields(engine::Fields& f) override;

private:
    void light(int count);
};

}  // namespace game
