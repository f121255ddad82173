/*
 * Publishes the level module's components to the engine under string names, with the operations
 * that can be called on them by string, and clears the statics these classes keep. Registration
 * makes no component; it only fills the registry it is given.
 */
#include "game/level/register.hpp"

#include "game/level/ChapterScript.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/Hint_Populate_Data.hpp"
#include "game/level/HudNote.hpp"
#include "game/level/ImpactFeedback.hpp"
#include "game/level/LetterTyping.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/Speedometer.hpp"
#include "game/level/starFxController.hpp"

namespace game {

// Each add ties a C++ type to the name that by_name::component compares, and each op ties a name
// to a member function. The strings are independent of the C++ identifiers: renaming a method
// leaves its string valid, while changing a string breaks every caller that still uses the old
// one.
void register_level_components(engine::ComponentRegistry& registry) {
    using G = Gameplay_Script_Handler;
    // The spelling is part of the key, so "dailoug" has to stay as it is in both the string and
    // its callers.
    registry.add<G>("Gameplay_Script_Handler")
        .op("loadNextLevel", &G::loadNextLevel)
        .op("loadScreenDisplay", &G::loadScreenDisplay)
        .op("display_objective_dailoug", &G::display_objective_dailoug)
        .op("objective_text", &G::objective_text)
        .op("showSecondaryObjective", &G::showSecondaryObjective)
        .op("Ok_dailoug_pressed", &G::Ok_dailoug_pressed)
        .op("Cancel_dailoug_pressed", &G::Cancel_dailoug_pressed)
        .op("show_all_game_play_buttons", &G::show_all_game_play_buttons)
        .op("hide_all_game_play_buttons", &G::hide_all_game_play_buttons)
        .op("level_complete_dailoug", &G::level_complete_dailoug)
        .op("level_fail_dailoug", &G::level_fail_dailoug)
        .op("showAds", &G::showAds)
        .op("next_button_pressed", &G::next_button_pressed)
        .op("NextForRandomCar", &G::NextForRandomCar)
        .op("restart_game_play", &G::restart_game_play)
        .op("home", &G::home)
        .op("rateUSButton", &G::rateUSButton)
        .op("not_now_rate", &G::not_now_rate)
        .op("next_dialogue_fun", &G::next_dialogue_fun)
        .op("showRewardedVideo", &G::showRewardedVideo)
        .op("RewardedVideoShown", &G::RewardedVideoShown)
        .op("pause_game_play", &G::pause_game_play)
        .op("resume_game_play", &G::resume_game_play)
        .op("ChangeCamera", &G::ChangeCamera)
        .op("HonkHorn", &G::HonkHorn)
        .op("DisplayHitText", &G::DisplayHitText)
        .op("ShowScoreAnim", &G::ShowScoreAnim);
    // No operations are needed: on_enable and on_update drive the star reveal, so activating the
    // object is enough to start it.
    registry.add<starFxController>("starFxController");
    registry.add<ChapterScript>("ChapterScript");
    // The routines CutSceneDealy, ChangeCameraHeight and DisableMapArrow get no operation here.
    // InitializeLevel is the bindable way into the opening.
    registry.add<LevelHandler>("LevelHandler")
        .op("InitializeLevel", &LevelHandler::InitializeLevel)
        .op("TurnOnCheckPointsForFreeMode", &LevelHandler::TurnOnCheckPointsForFreeMode)
        .op("ResetHelicopterController", &LevelHandler::ResetHelicopterController)
        .op("CarBodyScale", &LevelHandler::CarBodyScale);
    registry.add<LetterTyping>("LetterTyping").op("startPrinting", &LetterTyping::startPrinting);
    registry.add<Hint_Populate_Data>("Hint_Populate_Data");
    // Works from its own on_update, so it has no operation to bind.
    registry.add<Speedometer>("Speedometer");
    registry.add<HudNote>("HudNote");
    registry.add<ImpactFeedback>("ImpactFeedback");

    // Free roam (chapter 4).
    registry.add<FreeModeHandler>("FreeModeHandler")
        .op("InitializeMode", &FreeModeHandler::InitializeMode)
        .op("ActiveComponents", &FreeModeHandler::ActiveComponents)
        .op("ChangeCar", &FreeModeHandler::ChangeCar);
}

// Statics outlive the scene's objects, so without this a later run in the same process would begin
// with what the previous one left behind.
void reset_level_statics() {
    Gameplay_Script_Handler::reset_statics();
    starFxController::reset_statics();
    Hint_Populate_Data::reset_statics();
}

}  // namespace game
