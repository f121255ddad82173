#pragma once
// The level controller of the gameplay scene. Exactly one lives in that scene;
// every other component reaches it through `_instance`. It holds the HUD, the
// dialogs, the cameras, the chapters with their level objects, the player's
// current vehicle and the per-level counters the mission triggers update, and
// runs the level from its start to its outcome.
//
// Chapters (0-based `chapterIndex`): 0 counts casualties; 2 is the helicopter
// chapter; 3 and 5 start at once without the objective dialog; 4 is free roam.
//
// Start: loading display (1 s scaled) -> objective dialog (time scale 0.011) ->
// OK -> level initialisation and vehicle reference (2 s real) -> play. A stored
// level index outside the chapter's level list loads the menu scene instead,
// with no start event and no menu advert made due.
//
// After a chapter's last level every control leading on is hidden, and the
// next-level step itself goes to the menu when the chapter has no next level.
// The fail panel offers retry and home only: NextForRandomCar moves on to the
// next level, which a failed level has not unlocked.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/camera_effects.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class ChapterScript;
class FreeModeHandler;
class LevelHandler;
class LetterTyping;

class Gameplay_Script_Handler : public engine::Component {
public:
    // --- Authored in the scene, and run-time state, in declaration order ---
    engine::Ref<engine::GameObject> next_dialogue;         // next-level dialog
    engine::Ref<engine::GameObject> levelCompleteCanvAlt;  // hidden when it opens
    engine::Ref<engine::GameObject> TextCheckPoint;        // flashed by checkpoints
    engine::Ref<engine::GameObject> hornTemplate;          // spawned by the horn button
    engine::Ref<engine::CameraRain> rain;                  // switched by passenger stops
    engine::Ref<engine::GameObject> lightening;            // switched by passenger stops
    engine::Ref<engine::Minimap> minimap;       // height from the chapter, target the vehicle
    engine::Ref<engine::GameObject> mapObject;  // minimap panel, with the HUD
    // Objective dialog: child 0 the cancel-ride option, child 1 hidden in chapters
    // 3 and 5, child 2's child 0 the objective text label.
    engine::Ref<engine::GameObject> objective_dailoug;
    // HUD control groups; gp_3's child 0 ground controls, child 1 flying controls.
    engine::Ref<engine::GameObject> gp_1;
    engine::Ref<engine::GameObject> gp_2;
    engine::Ref<engine::GameObject> gp_3;
    engine::Ref<engine::GameObject> loadingScreenObject;
    engine::Ref<engine::GameObject> pause_dailoug;
    engine::Ref<engine::GameObject> level_fail;
    engine::Ref<engine::GameObject> level_complete;    // shown after the rating prompt
    std::vector<engine::Ref<ChapterScript>> chapters;  // by chapter index
    engine::Ref<engine::Image> parkingImage;           // parking meter fill
    bool level_complete_or_fail_event = false;         // the level has ended
    bool displayAdsOnce = false;                       // the end-of-level advert was requested
    bool level_complete_test = false;                  // test switch: completes on the next frame
    bool level_fail_test = false;                      // test switch: fails on the next frame
    engine::Ref<engine::GameObject> rate_us_dialoug;
    std::int32_t chapterIndex = 0;            // copy of currentChapter at start
    std::int32_t selectedLevel_Prefs = 0;     // 0-based level index read at start
    std::int32_t unlockedLevel_Prefs = 0;     // unlocked-level count of the chapter
    bool isTestingMode = false;               // not read by any operation
    bool isCancelRide = false;                // the ride was cancelled; cleared by the dialog's OK
    engine::Ref<engine::GameObject> tempPos;  // not read by any operation
    engine::Ref<engine::GameObject> tempRot;  // not read by any operation
    engine::Ref<engine::GameObject> CancelRidebtn;  // hidden in chapters 3, 4, 5
    engine::Ref<engine::GameObject> waterobj;       // hidden in chapters 3 and 5
    static engine::Ref<Gameplay_Script_Handler> _instance;
    engine::Ref<engine::GameObject> carCamera;        // rig with the CarCamera
    engine::Ref<engine::GameObject> flyingCamera;     // carries a FollowTargetCamera
    engine::Ref<engine::GameObject> starsController;  // with a starFxController
    engine::Ref<engine::GameObject> LevelCompleteCanvas;
    engine::Ref<engine::GameObject> Norewardspanel;      // not read by any operation
    engine::Ref<LetterTyping> LetterTyping_Coins;        // result panel coin label
    engine::Ref<engine::Text> LevelNo;                   // result panel level number
    engine::Ref<engine::Text> objectiveText;             // not read by any operation
    std::int32_t civilainCasualityCount = 0;             // pedestrians hit; -50 coins each
    std::int32_t hurdleCount = 0;                        // obstacles hit
    engine::Ref<engine::Image> hitDamageimg;             // damage fill; parent = damage panel
    engine::Ref<engine::GameObject> scoredeductionAnim;  // shown for 1 s per hit
    engine::Ref<engine::AudioSource> ring;               // phone ring
    engine::Ref<engine::GameObject> fade_Image;          // full-screen fade
    engine::Ref<engine::Slider> flyingSlider;            // helicopter throttle
    engine::Ref<engine::GameObject> carObject;           // the current vehicle
    // The object carrying the scene's HelicopterController; not read by any operation.
    engine::Ref<engine::GameObject> heliCar;
    // Sky materials: 0 for chapters 0, 1, 2, 4; 1 for chapters 3 and 5.
    std::vector<engine::MaterialName> skybox;
    engine::Ref<engine::GameObject> maparrow;                 // chapter 2's brief map arrow
    engine::Ref<engine::GameObject> Env;                      // free-roam environment (chapter 4)
    std::int32_t FreeModeRandomValue = 0;                     // free-roam mission drawn by a marker
    std::vector<engine::Ref<engine::GameObject>> rideLevels;  // free-roam ground missions
    std::vector<engine::Ref<engine::GameObject>> flyLevels;   // free-roam flying missions
    engine::Ref<engine::GameObject> hotballoons;              // shown in chapters 3 and 5
    engine::Ref<engine::GameObject> _AdsAreLoading;           // free-roam advert overlay
    engine::Ref<engine::AudioSource> CheckPoint;              // checkpoint sound
    bool isGroundCar = false;                // the current vehicle carries a CarController
    engine::Ref<LevelHandler> levelHandler;  // the active level's set-up
    engine::Ref<engine::GameObject> doubleRewardButton;
    // The result panel's next-level button; hidden after a chapter's last level,
    // whose next index has no level to start.
    engine::Ref<engine::GameObject> nextLevelButton;
    // The HUD coin panel's label: the stored balance, kept up to date.
    engine::Ref<engine::Text> coinsText;

    // --- Level start ---
    void loadNextLevel();
    void loadScreenDisplay(float time);
    void display_objective_dailoug();
    void objective_text();
    void showSecondaryObjective(std::string txt);
    void Ok_dailoug_pressed();
    void Cancel_dailoug_pressed();
    engine::Routine DelayedRing();
    engine::Routine DelayedCarRef();
    void show_all_game_play_buttons();
    void hide_all_game_play_buttons();

    // --- Level outcome ---
    void level_complete_dailoug();
    void level_fail_dailoug();
    engine::Routine delayedTimeScaler_CompleteFail();
    void showAds();
    void next_button_pressed();
    void NextForRandomCar();
    void restart_game_play();
    void home();
    engine::Routine DelayedHome();
    void rateUSButton();
    void not_now_rate();
    void next_dialogue_fun();
    void showRewardedVideo();
    void RewardedVideoShown();

    // --- In-level controls ---
    void pause_game_play();
    void resume_game_play();
    void ChangeCamera();
    void HonkHorn();
    void UpdateParking(bool inCollider, float amount);
    void DisplayHitText();
    void ShowScoreAnim();
    engine::Routine ScoreAnim();
    engine::Routine disable_game_play_buttons_on_start(float disable_time);

    // The chapter entry at `index`, or nullptr when the list has no live entry there.
    ChapterScript* chapter(int index) const;
    // The level object at `level` of chapter `chapter_index`, or nullptr.
    engine::GameObject* level_object(int chapter_index, int level) const;
    // The free-roam handler on chapter entry 4; nullptr when absent.
    FreeModeHandler* free_mode_handler() const;
    // The free-roam handler's fly mode; false without a handler.
    bool free_mode_flying() const;
    // The vehicle sources collected by the last HUD hide.
    const std::vector<engine::Ref<engine::AudioSource>>& collected_audios() const { return audios; }

    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void fields(engine::Fields& f) override;

    static void reset_statics();

private:
    void set_vehicle_sound(float min_pitch, float max_pitch, float max_volume, float own_volume);
    void set_music_volume(float volume);
    engine::GameObject* damage_panel() const;
    engine::Routine loading_screen(float time);
    engine::GameObject* sounds_holder() const;
    std::int32_t level_reward() const;
    void hide_next_level_controls();
    // Writes BALANCE into the HUD's coin panel (of the live controller).
    void show_coins(std::int32_t balance);
    static void show_coins_of_level(std::int32_t balance);

    std::vector<engine::Ref<engine::AudioSource>> audios;
    engine::Subscription rewarded_subscription_;
    engine::RoutineId ring_routine_;
    bool start_aborted_ = false;  // the stored level is not in the chapter
};

}  // namespace game
