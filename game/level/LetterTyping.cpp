/*
 * Counts a label up to an amount in a routine that waits in real time, so a slowed or stopped time
 * scale does not hold it. Without a label the sounds still play and this object is scaled instead.
 */
#include "game/level/LetterTyping.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/audio/SoundManager_Script.hpp"

namespace game {

void LetterTyping::startPrinting(std::int32_t temp) {
    start_routine(StartTextAnimation(temp));
}

engine::Routine LetterTyping::StartTextAnimation(std::int32_t loopLength) {
    co_await engine::wait_realtime(0.005f);
    // The label's own object grows while it counts.
    engine::GameObject& label = MyText ? MyText->game_object() : game_object();
    label.transform().set_local_scale(engine::Vec3(1.2f));
    // Only the scale is undone here; an amount of 0 passes and shows a single "0".
    if (loopLength < 0) {
        label.transform().set_local_scale(engine::Vec3(1.0f));
        co_return;
    }
    // 64-bit so a count near the largest amount cannot wrap.
    for (std::int64_t i = 0; i <= loopLength; i += 10) {
        if (MyText) MyText->set_text(std::to_string(i));
        if (SoundManager_Script* sm = SoundManager_Script::_instance.get()) sm->CoinsAddedSound();
        co_await engine::wait_realtime(0.00008f);
    }
    // MyText is tested again because the label may have gone during the waits.
    if (MyText)
        MyText->game_object().transform().set_local_scale(engine::Vec3(1.0f));
    else
        transform().set_local_scale(engine::Vec3(1.0f));
}

void LetterTyping::fields(engine::Fields& f) {
    f("MyText", MyText);
}

}  // namespace game
