#pragma once
// Measures, when it is made, how long ago the daily prize was collected, and
// re-arms the offer once that is a whole day or more. The first one made
// becomes `instance` and survives scene loads; a later copy (the menu scene
// loaded again) measures afresh, re-arms if due, and destroys its own object,
// so the age `instance` holds stays the one taken at the start of the run.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class TimeManagement : public engine::Component {
public:
    static engine::Ref<TimeManagement> instance;
    // Local wall-clock time of the last measurement, 100-ns ticks since 0001-01-01.
    std::int64_t currentDate = 0;
    // currentDate minus the local wall-clock time of the last collection, in
    // 100-ns ticks (0 when nothing was collected or the stored time is unreadable,
    // which also arms the offer).
    std::int64_t bonusTimeDifference = 0;

    void on_create() override;
    void on_destroy() override;
    void GetTheTimeDifference();

    void fields(engine::Fields&) override {}
    static void reset_statics() { instance = {}; }
};

}  // namespace game
