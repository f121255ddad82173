#include "game/dailybonus/SCDailyLoginSpin.hpp"

#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/store/store.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/core/runtime.hpp"
#include "game/dailybonus/Constants.hpp"
#include "game/frontend/CoinAnimationManager.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

namespace {

constexpr float kWheelFirstStep = 260.0f;  // degrees
constexpr float kWheelStepShrink = 10.0f;  // degrees per step
constexpr float kWheelStepSeconds = 0.01f;
constexpr float kWheelSlowSeconds = 4.5f;
// The slowing-down turn covers at least this much before it rests on the prize.
constexpr float kWheelSlowTurns = 720.0f;
constexpr float kWheelPulseScale = 1.05f;
constexpr float kWheelPulseSeconds = 1.0f;
constexpr float kCelebrationSeconds = 5.0f;

SoundManager_Script* wheel_sounds() {
    return SoundManager_Script::_instance.get();
}

void wheel_click() {
    if (SoundManager_Script* sm = wheel_sounds()) sm->buttonClickSound();
}

void wheel_show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->set_active(on);
}

}  // namespace

void SCDailyLoginSpin::on_enable() {
    if (engine::AdService* ads = AdsUtility::service()) {
        // Only a video this dialog asked for earns a spin: the menu's other
        // videos (free coins, a level, a car) complete at the same placement.
        rewarded_subscription_ = ads->rewarded_completed.subscribe(*this, [this](int) {
            if (!video_pending_) return;
            video_pending_ = false;
            startAction();
        });
    }
    Runtime::store().set_int(keys::SPIN_WHEEL, 0);
}

void SCDailyLoginSpin::on_disable() {
    if (engine::AdService* ads = AdsUtility::service(); ads && rewarded_subscription_)
        ads->rewarded_completed.unsubscribe(rewarded_subscription_);
    rewarded_subscription_ = {};
    end_celebration();
}

void SCDailyLoginSpin::startAction() {
    if (spinning_) {
        // A second start would draw and show a second prize over the first.
        engine::log_line("SCDailyLoginSpin: the wheel is already turning; spin ignored");
        return;
    }
    wheel_click();
    disbleStartActionState();
    startSpinning();
}

void SCDailyLoginSpin::disbleStartActionState() {
    if (engine::Button* b = spinButton.get()) b->set_enabled(false);
    if (engine::GameObject* o = spinButn.get()) {
        if (auto* image = o->get_component<engine::Image>()) image->set_enabled(false);
        // The label goes with its button: left alone it floats as white text on the
        // panel once the collect button that covered it is gone.
        for (engine::Text* label : o->get_components_in_children<engine::Text>())
            label->set_enabled(false);
    }
    if (engine::Button* b = closeBtn_.get()) b->set_enabled(false);
    if (engine::Text* t = priceLbl_.get()) t->game_object().set_active(false);
}

void SCDailyLoginSpin::startSpinning() {
    if (freeBonusAchieved_) {
        // Nothing turns, so nothing would enable the close button again.
        if (engine::Button* b = closeBtn_.get()) b->set_enabled(true);
        return;
    }
    startArrowAnimation(true);
    SpinColouredWheel();
}

void SCDailyLoginSpin::startArrowAnimation(bool start) {
    engine::Animator* animator = SpinWheelAnimator.get();
    if (start) {
        engine::log_line("start Animation");
        // Authored disabled, so the arrow rests until the first spin.
        if (animator) animator->set_enabled(true);
        if (animator) animator->play("");
    } else {
        if (animator) animator->stop();
        engine::log_line("stop Animation");
    }
}

void SCDailyLoginSpin::SpinColouredWheel() {
    spinning_ = true;
    // A prize not collected before the extra spin is replaced by the new one.
    prize_waiting_ = false;
    wheel_show(RewardButton, false);
    start_routine(SpinRoutine());
}

float SCDailyLoginSpin::rest_angle(int index) {
    // The table's angle alone is the same for prizes 0 and 1, so the arrow
    // would point at the first prize whichever was paid: the drawn prize's
    // sector is turned under the arrow, the table's angle keeping the arrow
    // that far into it.
    return kPrizes[index].stop_angle - kSectorDegrees * static_cast<float>(index);
}

float SCDailyLoginSpin::plane_angle(const engine::Quat& q) {
    float a = glm::degrees(2.0f * std::atan2(q.z, q.w));
    while (a > 180.0f)
        a -= 360.0f;
    while (a <= -180.0f)
        a += 360.0f;
    return a;
}

void SCDailyLoginSpin::turn_wheel_to(float degrees, float seconds, bool slowing) {
    engine::Image* wheel = colorBg_.get();
    if (!wheel) {
        wheel_angle_ = degrees;
        return;
    }
    engine::TweenSystem* tweens = engine::TweenSystem::of(engine());
    engine::Ref<engine::Image> w = wheel;
    auto apply = [this, w](float a) {
        wheel_angle_ = a;
        if (w) w->transform().set_local_rotation(engine::euler(0.0f, 0.0f, a));
    };
    if (!tweens) {
        apply(degrees);
        return;
    }
    // The step before ends where it was going, so the steps add up exactly.
    tweens->kill(wheel->game_object(), true);
    tweens
        ->to(
            &wheel->game_object(), [this] { return wheel_angle_; }, apply, degrees, seconds)
        .set_ease(slowing ? engine::Ease::OutCubic : engine::Ease::Linear);
}

engine::Routine SCDailyLoginSpin::SpinRoutine() {
    // The wheel's angle is read as its turn in its own plane (not as the
    // rotation's raw components) and counted on through full turns, so each
    // step really adds its degrees and the wheel comes to rest on the stop
    // angle of the prize paid.
    if (engine::Image* wheel = colorBg_.get())
        wheel_angle_ = plane_angle(wheel->transform().local_rotation());
    float step = kWheelFirstStep;
    co_await engine::wait_seconds(kWheelStepSeconds);
    while (true) {
        turn_wheel_to(wheel_angle_ + step, kWheelStepSeconds, false);
        step -= kWheelStepShrink;
        if (!(step > 1.0f)) break;
        co_await engine::wait_seconds(kWheelStepSeconds);
    }
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(engine()); tweens && colorBg_)
        tweens->kill(colorBg_->game_object(), true);
    const int index = engine().random().range(0, kDrawnPrizes);
    const float stop = rest_angle(index);
    if (auto* source = game_object().get_component<engine::AudioSource>()) source->play();
    // The first angle equal to the stop one (modulo full turns) at least two
    // turns ahead: the wheel slows down over those turns and rests on it.
    const float rest = stop + 360.0f * std::ceil((wheel_angle_ + kWheelSlowTurns - stop) / 360.0f);
    turn_wheel_to(rest, kWheelSlowSeconds, true);
    co_await engine::wait_seconds(kWheelSlowSeconds);
    if (engine::TweenSystem* tweens = engine::TweenSystem::of(engine()); tweens && colorBg_)
        tweens->kill(colorBg_->game_object(), true);
    checkAndAwardDailyBonus(index);
}

void SCDailyLoginSpin::checkAndAwardDailyBonus(int index) {
    rewardedIndex = index;
    spinning_ = false;
    prize_waiting_ = true;
    if (engine::Image* icon = RewardeditemIcon_.get()) {
        if (index >= 0 && static_cast<std::size_t>(index) < itemsNode_.size())
            icon->sprite = itemsNode_[static_cast<std::size_t>(index)];
        icon->set_native_size();
        if (engine::TweenSystem* tweens = engine::TweenSystem::of(engine())) {
            // A second spin's pulse starts from rest, not on top of the first.
            tweens->kill(icon->transform());
            icon->transform().set_local_scale(engine::Vec3(1.0f));
            tweens->scale(icon->transform(), kWheelPulseScale, kWheelPulseSeconds)
                .set_loops(-1, engine::LoopType::Yoyo);
        }
    }
    wheel_show(RewardButton, true);
    if (engine::Button* b = closeBtn_.get()) b->game_object().set_active(true);
    if (!isWatchVideo) wheel_show(WatchVideoButn, true);
}

void SCDailyLoginSpin::CollectReward() {
    if (!prize_waiting_) {
        // A second press (or one before any spin) would pay again.
        engine::log_line("SCDailyLoginSpin: no prize waiting; nothing collected");
        return;
    }
    prize_waiting_ = false;
    wheel_click();
    const std::int32_t coins =
        rewardedIndex >= 0 && rewardedIndex < kPrizeCount ? kPrizes[rewardedIndex].coins : 0;
    if (Menus_Script_Handler* menu = Menus_Script_Handler::instance.get()) {
        menu->AddCoins(coins);
    } else {
        // No controller to count the labels up: the coins are still kept.
        GameConstants::setCoins(GameConstants::getCoins() + coins);
    }
    Constants::SetDailyBonusDontShowAgain(0);
    Constants::SetDailyBonusLastTime(stored_date::encode(engine().clock().wall_now()));
    if (SoundManager_Script* sm = wheel_sounds()) sm->ApplauseSound();
    wheel_show(RewardButton, false);
    if (engine::Button* b = closeBtn_.get()) b->set_enabled(true);
    isShurli = true;
    ShurliManager();
    if (CoinAnimationManager* coins_fx = CoinAnimationManager::instance.get()) {
        const engine::Input* input = engine().get<engine::Input>();
        const engine::Vec2 pointer = input ? input->pointer() : engine::Vec2(0.0f);
        coins_fx->SpawnCoins(engine::Vec3(pointer, 0.0f));
    }
}

void SCDailyLoginSpin::ShurliManager() {
    start_routine(ShurliRoutine());
}

engine::Routine SCDailyLoginSpin::ShurliRoutine() {
    wheel_show(fireworks, true);
    if (engine::AudioSource* s = shurliEffect.get()) s->play();
    float elapsed = 0.0f;
    while (isShurli && elapsed < kCelebrationSeconds) {
        co_await engine::next_frame();
        elapsed += engine().time().delta;
    }
    end_celebration();
}

void SCDailyLoginSpin::end_celebration() {
    if (engine::GameObject* f = fireworks.get(); f && f->active_self()) {
        f->set_active(false);
        if (engine::AudioSource* s = shurliEffect.get()) s->stop();
    }
}

void SCDailyLoginSpin::CallWatchVideo() {
    wheel_click();
    isShurli = false;
    video_pending_ = true;
    // The menu controller hears the same completion: without this it would
    // pay its free-coins reward on top of the extra spin.
    if (Menus_Script_Handler* menu = Menus_Script_Handler::instance.get())
        menu->rewardType = Menus_Script_Handler::RewardType::DailyWheel;
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
    wheel_show(WatchVideoButn, false);
    isWatchVideo = true;
}

void SCDailyLoginSpin::DoubleBonusClicked() {
    wheel_show(DoubleBonusDialog, true);
}

void SCDailyLoginSpin::CloseDoubleBonusDialog() {
    wheel_show(DoubleBonusDialog, false);
}

void SCDailyLoginSpin::removePopUp() {
    wheel_click();
    wheel_show(PopupGUI, false);
}

void SCDailyLoginSpin::fields(engine::Fields& f) {
    f("rewardedIndex", rewardedIndex);
    f("freeBonusAchieved_", freeBonusAchieved_);
    f("PopupGUI", PopupGUI);
    f("coinsText", coinsText);
    f("startMenu_", startMenu_);
    f("spinButton", spinButton);
    f("backgroundSp_", backgroundSp_);
    f("startLabel_", startLabel_);
    f("startBtn_", startBtn_);
    f("closeBtn_", closeBtn_);
    f("btnDoubleBonus_", btnDoubleBonus_);
    f("SpinWheelAnimator", SpinWheelAnimator);
    f("colorBg_", colorBg_);
    f("arrowSp_", arrowSp_);
    f("RewardeditemIcon_", RewardeditemIcon_);
    f("RewardButton", RewardButton);
    f("itemsNode_", itemsNode_);
    f("priceLbl_", priceLbl_);
    f("lblDoubleBonus_", lblDoubleBonus_);
    f("DoubleBonusDialog", DoubleBonusDialog);
    f("fireworks", fireworks);
    f("shurliEffect", shurliEffect);
    f("spinButn", spinButn);
    f("WatchVideoButn", WatchVideoButn);
    f("isWatchVideo", isWatchVideo);
    f("isShurli", isShurli);
}

void SCDailyLoginSpin::register_type(engine::ComponentRegistry& registry) {
    using S = SCDailyLoginSpin;
    registry.add<S>("SCDailyLoginSpin")
        .op("startAction", &S::startAction)
        .op("CollectReward", &S::CollectReward)
        .op("CallWatchVideo", &S::CallWatchVideo)
        .op("DoubleBonusClicked", &S::DoubleBonusClicked)
        .op("CloseDoubleBonusDialog", &S::CloseDoubleBonusDialog)
        .op("removePopUp", &S::removePopUp)
        .op("ShurliManager", &S::ShurliManager);
}

}  // namespace game
