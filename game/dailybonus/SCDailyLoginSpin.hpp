#pragma once
// The daily wheel dialog of the menu scene. Spin turns the coloured wheel (26
// short steps of 260, 250 .. 10 degrees, then 4.5 s slowing down onto the
// drawn prize), shows the prize icon pulsing, and the collect button pays its
// coins through the menu controller and stores the collection time. One extra
// spin is earned per menu visit by watching a rewarded video.
//
// States: ready -> spinning -> prize shown -> collected -> closed; a watched
// video leads from prize shown or collected back to spinning once.
#include <cstdint>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class SCDailyLoginSpin : public engine::Component {
public:
    // --- Authored in the scene, and run-time state, in declaration order ---
    std::int32_t rewardedIndex = 0;   // prize index of the last spin (0..5)
    bool freeBonusAchieved_ = false;  // set: spinning is refused
    engine::Ref<engine::GameObject> PopupGUI;
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::GameObject> startMenu_;
    engine::Ref<engine::Button> spinButton;
    engine::Ref<engine::Image> backgroundSp_;
    engine::Ref<engine::Text> startLabel_;
    engine::Ref<engine::Image> startBtn_;
    engine::Ref<engine::Button> closeBtn_;
    engine::Ref<engine::GameObject> btnDoubleBonus_;
    engine::Ref<engine::Animator> SpinWheelAnimator;
    engine::Ref<engine::Image> colorBg_;  // the wheel that turns
    engine::Ref<engine::Image> arrowSp_;
    engine::Ref<engine::Image> RewardeditemIcon_;
    engine::Ref<engine::GameObject> RewardButton;
    std::vector<engine::SpriteName> itemsNode_;  // prize icons by prize index
    engine::Ref<engine::Text> priceLbl_;
    engine::Ref<engine::Text> lblDoubleBonus_;
    engine::Ref<engine::GameObject> DoubleBonusDialog;
    engine::Ref<engine::GameObject> fireworks;
    engine::Ref<engine::AudioSource> shurliEffect;
    engine::Ref<engine::GameObject> spinButn;
    engine::Ref<engine::GameObject> WatchVideoButn;
    bool isWatchVideo = false;
    bool isShurli = false;

    // Coins and stop angle (degrees) by prize index; only 0 and 1 are drawn.
    struct Prize {
        std::int32_t coins;
        float stop_angle;
    };
    static constexpr Prize kPrizes[] = {{500, -20.0f},  {1000, -20.0f},  {3000, -20.0f},
                                        {5000, -50.0f}, {10000, 180.0f}, {1500, 180.0f}};
    static constexpr int kPrizeCount = 6;
    static constexpr int kDrawnPrizes = 2;
    // Prize i's sector on the wheel is centred i sectors anticlockwise from
    // the arrow at rest.
    static constexpr float kSectorDegrees = 360.0f / kPrizeCount;

    void on_enable() override;
    void on_disable() override;

    void startAction();
    void disbleStartActionState();
    void startSpinning();
    void startArrowAnimation(bool start);
    void SpinColouredWheel();
    void checkAndAwardDailyBonus(int index);
    void CollectReward();
    void CallWatchVideo();
    void DoubleBonusClicked();
    void CloseDoubleBonusDialog();
    void removePopUp();
    void ShurliManager();

    // A spin is running (from its start to the prize shown).
    bool spinning() const { return spinning_; }
    // A prize is shown and not yet paid.
    bool prize_waiting() const { return prize_waiting_; }
    // Where the wheel rests for prize `index` (0..5), degrees: its sector under
    // the arrow, the table's stop angle into it.
    static float rest_angle(int index);
    // The wheel's turn in its own plane, degrees in (-180, 180].
    static float plane_angle(const engine::Quat& q);

    void fields(engine::Fields& f) override;
    static void register_type(engine::ComponentRegistry& registry);

private:
    engine::Routine SpinRoutine();
    engine::Routine ShurliRoutine();
    void turn_wheel_to(float degrees, float seconds, bool slowing);
    void end_celebration();

    engine::Subscription rewarded_subscription_;
    float wheel_angle_ = 0.0f;  // degrees, counted on through full turns
    bool spinning_ = false;
    bool prize_waiting_ = false;
    bool video_pending_ = false;  // our video was asked for and not yet watched
};

}  // namespace game
