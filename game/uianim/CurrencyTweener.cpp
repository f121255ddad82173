/*
 * Spawns copies of a coin and tweens them to a counter. AddCurrency appends to the pool and starts
 * FlyAway, which waits and then walks the whole pool. Requests share that pool, so one flight also
 * picks up coins added by another.
 */
#include "game/uianim/CurrencyTweener.hpp"

#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

namespace {
constexpr const char* kCurrencyTweenerType = "CurrencyTweener";
}

void CurrencyTweener::on_enable() {
    // Drops the references only: coins from an earlier enable are not destroyed, but later flights
    // leave them alone.
    currencyPool.clear();
}

void CurrencyTweener::AddCurrency() {
    const engine::GameObject* coin = currencyTemplate.get();
    if (!coin) {
        uianim_detail::report(*this, kCurrencyTweenerType,
                              "currencyTemplate names no object; no coins spawn");
        return;
    }
    if (currencyAmount < 0)
        uianim_detail::report(
            *this, kCurrencyTweenerType,
            "currencyAmount is " + std::to_string(currencyAmount) + "; no coins spawn");
    // With zero or a negative amount the loop does nothing, yet the method carries on, so coins
    // already in the pool still fly again.
    for (int i = 0; i < currencyAmount; ++i) {
        engine::GameObject& copy = engine().instantiate(*coin, &transform());
        if (auto* r = copy.get_component<engine::RectTransform>()) {
            currencyPool.emplace_back(r);
        } else {
            uianim_detail::report(
                *this, kCurrencyTweenerType,
                "the coin '" + copy.path() + "' has no RectTransform; it stays where it spawned");
        }
    }
    // Tested after spawning, so without a counter the new coins still appear and wait in the pool
    // for a later request.
    if (!targetTransform) {
        uianim_detail::report(*this, kCurrencyTweenerType,
                              "targetTransform names no element; the coins stay");
        return;
    }
    const engine::Vec2 p = targetTransform->anchored_position;
    engine::log_line(std::string(kCurrencyTweenerType) + ": coins fly to (" + std::to_string(p.x) +
                     ", " + std::to_string(p.y) + ")");
    start_routine(FlyAway());
}

engine::Routine CurrencyTweener::FlyAway() {
    co_await engine::wait_realtime(1.0f);
    // By index: a request made during the flight adds coins that fly too.
    for (std::size_t i = 0; i < currencyPool.size(); ++i) {
        // Coin, counter and tween system are looked up for each coin because they can go away
        // between frames. A missing coin still uses its frame, so 50 entries take 50 frames to
        // launch.
        engine::RectTransform* coin = currencyPool[i].get();
        engine::TweenSystem* ts = engine::TweenSystem::of(engine());
        if (coin && targetTransform && ts) {
            // Read per coin, so if the counter moves during the launch, later coins head for its
            // new position.
            const engine::Vec2 to = pixel_adjust(targetTransform->anchored_position);
            const float seconds = engine().random().range(0.25f, 0.5f);
            ts->move(coin->transform(), engine::Vec3(to, 0.0f), seconds).play();
        }
        co_await engine::next_frame();
    }
}

engine::Vec2 CurrencyTweener::pixel_adjust(engine::Vec2 point) const {
    const auto* canvas = game_object().get_component_in_parent<engine::Canvas>();
    const engine::UiSystem* ui = engine::UiSystem::of(engine());
    if (!canvas || !ui || canvas->render_mode == engine::RenderMode::WorldSpace) return point;
    const float s = engine::canvas_scale(*canvas, ui->screen_size());
    // Written as a negated test so that NaN is turned away along with zero and negative scales,
    // which keeps the divisions below valid.
    if (!(s > 0.0f)) return point;
    // Rounds in pixels, then returns to canvas units: at scale 2, 10.3 becomes 20.6 pixels, rounds
    // to 21 and comes back as 10.5.
    return {std::round(point.x * s) / s, std::round(point.y * s) / s};
}

void CurrencyTweener::fields(engine::Fields& f) {
    f("targetTransform", targetTransform);
    f("currencyTemplate", currencyTemplate);
    f("currencyAmount", currencyAmount);
}

}  // namespace game
