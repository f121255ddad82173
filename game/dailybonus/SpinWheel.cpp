/*
 * Turns the wheel from a coroutine that sets its z rotation frame by frame. Each update polls the
 * space key and calls Spin, which checks the authored lists, draws the turns and the prize, and
 * starts SpinTheWheel with a duration and a final angle. The spinning flag refuses a second spin
 * until the first has landed. on_start works out the angle per prize, so it has to run before a
 * spin.
 */
#include "game/dailybonus/SpinWheel.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace game {

namespace {

constexpr float kSecondsPerTurn = 5.0f;

}  // namespace

void SpinWheel::on_start() {
    spinning = false;
    // Integer division on purpose: 7 prizes sit 51 degrees apart, not 51.43.
    if (!prize.empty()) anglePerItem = static_cast<float>(360 / static_cast<int>(prize.size()));
}

// Spin does not start on a non-empty answer, so SpinTheWheel can index both lists and dereference
// the ease without checks of its own.
std::string SpinWheel::validate() const {
    if (prize.empty()) return "prize: needs at least one prize";
    if (animationCurves.empty()) return "animationCurves: needs at least one curve";
    for (std::size_t i = 0; i < animationCurves.size(); ++i) {
        if (!engine::ease_from_int(animationCurves[i]))
            return "animationCurves[" + std::to_string(i) +
                   "]: " + std::to_string(animationCurves[i]) + " is not an ease number";
    }
    return "";
}

void SpinWheel::on_update() {
    const engine::Input* input = engine().get<engine::Input>();
    if (input && input->key_down("space")) Spin();
}

void SpinWheel::Spin() {
    if (spinning) return;
    if (const std::string problem = validate(); !problem.empty()) {
        if (!reported_)
            engine::log_line("SpinWheel " + game_object().path() + ": " + problem +
                             "; the wheel does not turn");
        // Nothing here clears it, so repeated key presses on bad lists log a single line.
        reported_ = true;
        return;
    }
    // Upper bounds are exclusive. With 7 prizes, 2 turns and prize 3, the spin lasts 10 s and ends
    // at 51 * 3 + 720 = 873 degrees, which looks like 153.
    randomTime = engine().random().range(1, 4);
    itemNumber = engine().random().range(0, static_cast<int>(prize.size()));
    start_routine(SpinTheWheel(
        kSecondsPerTurn * static_cast<float>(randomTime),
        anglePerItem * static_cast<float>(itemNumber) + 360.0f * static_cast<float>(randomTime)));
}

engine::Routine SpinWheel::SpinTheWheel(float time, float maxAngle) {
    spinning = true;
    if (engine::Text* t = resultText.get()) t->text = "Spinning...";
    float timer = 0.0f;
    const float startAngle = transform().euler_angles().z;
    // From here maxAngle is the distance to travel: a wheel at 153 sent to 873 turns 720, so the
    // rest angle does not depend on where it started.
    maxAngle -= startAngle;
    const int curve = engine().random().range(0, static_cast<int>(animationCurves.size()));
    engine::log_line("Animation Curve No. : " + std::to_string(curve));
    const engine::Ease ease =
        *engine::ease_from_int(animationCurves[static_cast<std::size_t>(curve)]);
    while (timer < time) {
        const float progress = engine::evaluate_ease(ease, timer / time);
        transform().set_euler_angles({0.0f, 0.0f, maxAngle * progress + startAngle});
        timer += engine().time().delta;
        co_await engine::next_frame();
    }
    // The loop ends once timer reaches time without drawing that step, so the exact rest angle is
    // set here.
    transform().set_euler_angles({0.0f, 0.0f, maxAngle + startAngle});
    spinning = false;
    const std::string won = std::to_string(prize[static_cast<std::size_t>(itemNumber)]);
    engine::log_line("Prize: " + won);
    if (engine::Text* t = resultText.get()) t->text = "Landed on " + won;
}

void SpinWheel::fields(engine::Fields& f) {
    f("prize", prize);
    f("animationCurves", animationCurves);
    f("spinning", spinning);
    f("anglePerItem", anglePerItem);
    f("randomTime", randomTime);
    f("itemNumber", itemNumber);
    f("resultText", resultText);
}

}  // namespace game
