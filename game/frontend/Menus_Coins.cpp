// The menu controller's coins: the counted-up additions (the prize wheel's),
// the free-coins video, and the one handler of every completed rewarded video.
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/store/store.hpp"
#include "engine/tween/tween.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/core/runtime.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/frontend/menu_support.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

namespace {

constexpr int kVideoCoins = 250;
constexpr float kCountUpSeconds = 1.0f;
constexpr float kTickSeconds = 0.12f;

}  // namespace

// Subscribed only while enabled, paired with on_disable, so a disabled menu pays no video reward.
void Menus_Script_Handler::on_enable() {
    if (engine::AdService* ads = AdsUtility::service()) {
        rewarded_subscription_ =
            ads->rewarded_completed.subscribe(*this, [this](int) { RewardedVideoShown(); });
    }
}

void Menus_Script_Handler::on_disable() {
    if (engine::AdService* ads = AdsUtility::service(); ads && rewarded_subscription_)
        ads->rewarded_completed.unsubscribe(rewarded_subscription_);
    // Cleared even when the service is gone, so no old handle is left for a later disable to use.
    rewarded_subscription_ = {};
}

// Returns before the balance changes: the routine waits one frame first, so reading the coins
// straight after this call gives the old total.
void Menus_Script_Handler::AddCoins(int amount) {
    start_routine(CoinsAnimator(amount));
}

engine::Routine Menus_Script_Handler::CoinsAnimator(int coinsAmount) {
    co_await engine::next_frame();
    // The balance changes at once (a second addition in the same frame starts
    // from it); only the labels count up.
    const std::int32_t from = GameConstants::getCoins();
    const std::int32_t to = from + coinsAmount;
    GameConstants::setCoins(to);
    start_routine(DelayedSoundFX(0.0f));
    // The tween outlives this routine, so the counter is shared with its callbacks instead of
    // being a local. Adding 500 to 1200 stores 1700 at once while the labels run from 1200 to 1700
    // in a second.
    auto shown = std::make_shared<int>(from);
    engine::TweenSystem* tweens = engine::TweenSystem::of(engine());
    // With no tween system the labels jump straight to the new total.
    if (!tweens) {
        show_coins(grouped(to));
        co_return;
    }
    tweens
        ->to(
            this, [shown] { return *shown; }, [shown](int v) { *shown = v; }, to, kCountUpSeconds)
        .on_update([this, shown] { show_coins(grouped(*shown)); });
}

engine::Routine Menus_Script_Handler::DelayedSoundFX(float delay) {
    co_await engine::wait_realtime(delay);
    // Single precision on purpose: five additions of 0.12 stay below 0.6, so
    // the tick sounds six times.
    float total = 0.0f;
    // The sound plays before each wait, so the six ticks start at 0, 0.12 .. 0.6 s. The waits use
    // real time and do not follow the game's time scale.
    do {
        total += kTickSeconds;
        if (SoundManager_Script* sm = menu::sound()) sm->CoinsAddUpSound();
        co_await engine::wait_realtime(kTickSeconds);
    } while (total < 0.6f);
}

void Menus_Script_Handler::CoinsRewardedVideo() {
    // Set before the video is shown, since RewardedVideoShown chooses the payout by it and does
    // not reset it. Every other way into a rewarded video needs its own value here too.
    rewardType = RewardType::Coins;
    menu::click();
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
}

void Menus_Script_Handler::RewardedVideoShown() {
    engine::Store& store = Runtime::store();
    switch (rewardType) {
        case RewardType::Vehicle:
            store.set_int(keys::REWARDED_VEHICLE, carNumber);
            store.set_int(keys::REWARDED_VEHICLE_COUNT, 2);
            menu::show(watchVideoRewardDialog, true);
            break;
        case RewardType::UnlockLevel: {
            const std::string key = GameConstants::unlockedKey(GameConstants::currentChapter);
            // A missing key counts as 1 unlocked level, so the first reward in a chapter stores 2.
            // levelCheck comes after the write so that it can see the new count.
            store.set_int(key, store.get_int(key, 1) + 1);
            levelCheck();
            break;
        }
        // Nothing is paid here; the daily wheel dialog keeps its own rewarded subscription.
        case RewardType::DailyWheel:
            break;
        case RewardType::Coins: {
            // Added and shown at once, without the count-up or its sound: 1000 becomes 1250.
            const std::int64_t coins = store.get_int(keys::XPCoins, 0) + kVideoCoins;
            store.set_int(keys::XPCoins, coins);
            show_coins(std::to_string(coins));
            break;
        }
    }
}

}  // namespace game
