#pragma once
// The menu scene's controller: the main menu, the mode (chapter) selection,
// each chapter's level panel, the garage, the loading overlay, the settings,
// exit and message dialogs, the coin labels and the turning backdrop. Other
// components reach the live one through `instance`.
//
// Screens: scene start -> loading overlay (2 s) -> main menu, or the level
// panel of the chapter just played when the gameplay scene left
// "Coming_From_GP" = "Yes". Main menu -> Play -> mode selection -> SelectMode
// -> level panel -> PlayLevel -> garage -> GameStart -> loading overlay ->
// "Level1" 3 s of real time later. The free-roam chapter (4) goes from its
// mode button straight to the garage. Only inLevelSelection and inCarSelection
// are kept as flags; every other screen is known by what is active.
//
// The operations are split by subject over the files beside this one:
// Menus_Script_Handler.cpp (creation, start, back key, backdrop, main menu),
// Menus_LevelSelection.cpp, Menus_Garage.cpp, Menus_Coins.cpp and
// Menus_Settings.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class ChapterScript;

class Menus_Script_Handler : public engine::Component {
public:
    // DailyWheel: the daily wheel dialog asked for the video and spins again
    // at its end; the menu itself pays nothing for it.
    enum class RewardType : std::int32_t {
        Coins = 0,
        UnlockLevel = 1,
        Vehicle = 2,
        DailyWheel = 3
    };

    // --- Authored in the scene, and run-time state, in declaration order ---
    engine::Ref<engine::GameObject> rewardedVideoBtn;  // level panel: one more level for a video
    engine::Ref<engine::GameObject> loadingScreenObject;
    engine::Ref<engine::GameObject> main_menu_screen;
    engine::Ref<engine::GameObject> level_selection;  // holds every chapter's level panel
    engine::Ref<engine::GameObject> settings_Dialoug;
    engine::Ref<engine::GameObject> lowCheck;
    engine::Ref<engine::GameObject> mediumCheck;
    engine::Ref<engine::GameObject> highCheck;
    std::vector<engine::Ref<ChapterScript>> chapters;  // by chapter index
    std::int32_t playerPrefUnlockValue = 0;            // unlock count last read
    engine::Ref<engine::GameObject> modeSelectionScreen;
    engine::Ref<engine::GameObject> carSelectionScreen;  // garage interface
    engine::Ref<engine::GameObject> carSelectionObj;     // garage 3D display
    engine::Ref<engine::GameObject> nextCarBtn;
    engine::Ref<engine::GameObject> previousCarBtn;
    // Locked-vehicle panel; its second child carries the price label. The buy
    // and borrow-by-video buttons are inside it, so they show only with it.
    engine::Ref<engine::GameObject> lockedIcon;
    std::vector<engine::Ref<engine::GameObject>> cars;  // the chapter's display vehicles
    std::vector<engine::Ref<engine::Text>> Coins;       // every coin label
    bool inCarSelection = false;
    std::int32_t carNumber = 0;  // vehicle on display
    std::int32_t carPrice = 0;   // price of the vehicle last priced
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::GameObject> watchVideoRewardDialog;
    RewardType rewardType = RewardType::Coins;
    bool inLevelSelection = false;
    bool enableHints_loadingScreen = true;
    engine::Ref<engine::Slider> volumeSilder_ref;
    engine::Ref<engine::Slider> musicSilder_ref;
    std::string privacyLink;  // "" at creation: the game's configured privacy page
    engine::Ref<engine::GameObject> notEnoughCoins;
    engine::Ref<engine::GameObject> spinWheel;
    engine::Ref<engine::GameObject> endCamera;      // garage canvas camera while it is open
    engine::Ref<engine::GameObject> anotherCamera;  // and while it is closed
    engine::Ref<engine::Canvas> targetCanvas;
    std::vector<engine::Ref<engine::GameObject>> optimizationObjects;  // above 2048 MB only
    static engine::Ref<Menus_Script_Handler> instance;
    engine::Ref<engine::GameObject> exitdialogue;
    float x = 0.0f;  // backdrop turn this frame, degrees
    static constexpr float cameraRotateSpeed = 1.5f;
    engine::Ref<engine::GameObject> fireworks;
    engine::Ref<engine::AudioSource> shurliEffect;
    bool isDirectGarage = false;
    // Shown for a few seconds where a chapter has no levels yet, instead of a
    // level panel or a garage whose start would load an empty level.
    engine::Ref<engine::GameObject> comingSoonPanel;
    // The car standing in the showroom behind the menus; hidden while the
    // garage shows the chapter's own vehicles in its place.
    engine::Ref<engine::GameObject> showroomCar;

    // --- Lifecycle ---
    void on_create() override;
    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void on_destroy() override;

    // --- Main menu and mode selection ---
    void Play();
    void SelectMode(int modeID);
    void backFromMode();
    void settingsDialoug(bool temp);
    void Cancel(engine::GameObject* obj);
    void showExitAd();
    void ExitApplication();
    void rateUSButton();
    void moreAppsButton();
    void privacyPolicy();
    void showMainMenuAds();
    engine::Routine loadScreenDisplay();
    engine::Routine DelayedBanner();
    engine::Routine DelayedWhooshToggler(float delay);

    // --- Level selection and game start ---
    void playButton();
    void level_selection_initaliztion();
    void levelCheck();
    void backButton();
    void UnlockLevelRewardedVideo();
    void PlayLevel(int levelNumber);
    void GameStart();
    engine::Routine PlayAd();
    engine::Routine DelayedSceneLoad();

    // --- Garage ---
    void carSelection(bool temp);
    void InitializeVehicles();
    void nextCar();
    void previousCar();
    // The price of vehicle `index` (1..12 from the table; any other number
    // keeps and returns the last price); writes carPrice.
    std::int32_t DecidePrice(int index);
    void buyingCar();
    void VehicleRewardedVideo();
    void ShowGarage();
    engine::Routine notEnough();
    engine::Routine Celebration();

    // --- Coins and rewarded videos ---
    void AddCoins(int amount);
    void CoinsRewardedVideo();
    void RewardedVideoShown();
    engine::Routine CoinsAnimator(int coinsAmount);
    engine::Routine DelayedSoundFX(float delay);

    // --- Settings ---
    void changeQuality_Settings(int temp);
    void ChangeVolume();
    void ChangeMusic();

    void fields(engine::Fields& f) override;
    static void register_type(engine::ComponentRegistry& registry);
    static void reset_statics();

    // "12,500": a whole number with a comma between groups of three digits.
    static std::string grouped(std::int64_t value);
    // The level buttons of the current chapter's panel (none for a chapter
    // without levels or out of range).
    std::size_t level_count() const;

private:
    ChapterScript* chapter(int index) const;
    void show_coins(const std::string& text);
    void show_locked_panel(bool with_coins_word);
    engine::Routine ComingSoon();
    engine::Subscription rewarded_subscription_;
    bool start_accepted_ = false;  // GameStart has begun the scene load
    int effects_mutes_ = 0;        // DelayedWhooshToggler waits still running
};

}  // namespace game
