#pragma once
// The star reveal of the result panel: once enabled, shows stars 0.. one by one,
// `delay` seconds of real time apart (the first one `delay` after opening),
// until `ea` stars are shown.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class starFxController : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> starFX;  // elements 0..2 used
    std::int32_t ea = 0;                                  // stars to reveal
    std::int32_t currentEa = 0;                           // stars revealed so far
    float delay = 0.0f;                                   // seconds of real time between two stars
    float currentDelay = 0.0f;                            // time left until the next star
    bool isEnd = false;
    std::int32_t idStar = 0;  // not read by any operation
    static engine::Ref<starFxController> myStarFxController;
    engine::Ref<engine::AudioSource> starSound;

    void on_create() override;
    void on_enable() override;
    void on_update() override;
    void fields(engine::Fields& f) override;

    static void reset_statics();
};

}  // namespace game
