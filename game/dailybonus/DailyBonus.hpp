#pragma once
// The menu scene's daily schedule: a second after the menu opens it decides
// from the armed flag and the age measured by TimeManagement whether to show
// the wheel dialog (2.5 s of real time later), and starts over from "never
// collected" when two or more whole days have passed.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class DailyBonus : public engine::Component {
public:
    enum class BonusType : std::int32_t { Coins = 0, WeaponUnlock = 1 };
    // Authored; the schedule does not read it.
    struct Bonus {
        BonusType bonusType = BonusType::Coins;
        std::int32_t integer = 0;
        engine::Ref<engine::Button> bonusButton;
        void fields(engine::Fields& f) {
            f("bonusType", bonusType);
            f("integer", integer);
            f("bonusButton", bonusButton);
        }
    };

    engine::Ref<engine::GameObject> dailyBonusUIObject;
    std::vector<Bonus> dailyBonuses;
    std::int32_t currentBonus = 0;

    void on_start() override;
    engine::Routine StartTheProcess();
    void SetupBonus(std::int32_t number);
    engine::Routine DelayedSpinWheel();
    void ResetDailyBonus();

    // The stored collection time is absent or unreadable (never collected).
    static bool never_collected();

    void fields(engine::Fields& f) override;
};

}  // namespace game
