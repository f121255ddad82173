/*
 * Joins the game's modules into one registration call and one reset call. Registration ties the
 * type and operation names in scene files to classes and methods, partly here and partly through
 * functions the classes and modules supply. The reset puts static state back so that another run
 * can start in the same process.
 */
#include "game/game.hpp"

#include "game/ads/AdsUtility.hpp"
#include "game/ads/BigBannerShowHide.hpp"
#include "game/ads/CrossPromoCards.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/core/analytics.hpp"
#include "game/dailybonus/register.hpp"
#include "game/frontend/CoinAnimationManager.hpp"
#include "game/frontend/CoinsHandler.hpp"
#include "game/frontend/ConsentScript.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/frontend/RateSystem.hpp"
#include "game/frontend/SplashVideo.hpp"
#include "game/guide/register.hpp"
#include "game/hazards/register.hpp"
#include "game/level/register.hpp"
#include "game/missions/register.hpp"
#include "game/progress/GameConstants.hpp"
// Street life: traffic and pedestrians.
#include "game/traffic/register.hpp"
#include "game/uianim/register.hpp"
#include "game/vehicles/register.hpp"

namespace game {

// The strings are the link to the scene files, so odd spellings such as "starCliked" must stay as
// they are: a corrected name here would no longer match a scene that uses the old one.
void register_game_components(engine::ComponentRegistry& registry) {
    registry.add<BigBannerShowHide>("BigBannerShowHide");
    registry.add<CrossPromoCards>("CrossPromoCards")
        .op("CrosPromoSpecificButton", &CrossPromoCards::CrosPromoSpecificButton);
    registry.add<SplashVideo>("SplashVideo").op("OnConsent", &SplashVideo::OnConsent);
    registry.add<ConsentScript>("ConsentScript")
        .op("Yes", &ConsentScript::Yes)
        .op("No", &ConsentScript::No)
        .op("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
        .op("openTermPolicy", &ConsentScript::openTermPolicy)
        .op("InitilizedSDKs", &ConsentScript::InitilizedSDKs)
        .op("StartAdService", &ConsentScript::StartAdService);
    Menus_Script_Handler::register_type(registry);
    registry.add<RateSystem>("RateSystem")
        .op("starCliked", &RateSystem::starCliked)
        .op("RateUsSubmit", &RateSystem::RateUsSubmit);
    registry.add<CoinsHandler>("CoinsHandler");
    registry.add<CoinAnimationManager>("CoinAnimationManager")
        .op("MoveCoins", &CoinAnimationManager::MoveCoins);
    SoundManager_Script::register_type(registry);
    // From here each module registers its own types, so a new guide component, for example, is
    // added in the guide module's function and needs no line here.
    register_level_components(registry);
    register_mission_components(registry);
    register_uianim_components(registry);
    register_guide_components(registry);
    register_vehicle_components(registry);
    register_dailybonus_components(registry);
    register_hazard_components(registry);
    // Street life: traffic and pedestrians.
    register_traffic_components(registry);
}

// Statics outlive an engine, so without this a second run would begin with the first run's
// chapter, singletons and counters. A new static needs a reset here or in a function called from
// here. The guide module's components keep their state in members, so it has no call.
void reset_statics() {
    GameConstants::reset_statics();
    AdsUtility::reset_statics();
    AnalyticsWrapper::analyticsReady = false;
    Menus_Script_Handler::reset_statics();
    CoinAnimationManager::reset_statics();
    SoundManager_Script::reset_statics();
    reset_level_statics();
    reset_mission_statics();
    reset_uianim_statics();
    reset_dailybonus_statics();
}

}  // namespace game
