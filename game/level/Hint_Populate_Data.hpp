#pragma once
// A hint label of the loading screens: shows "Hint: " and a random hint from
// `hint_data` (never the last entry, never the same one twice in a row),
// changing every 2 seconds of scaled time, when hints are enabled. Sits on the
// object of the text label it writes.
//
// With fewer than three entries no other hint can follow the first, so the
// label keeps the one hint it shows (or, with an empty list or one entry, its
// authored text) instead of drawing again without end.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/routine.hpp"

namespace game {

class Hint_Populate_Data : public engine::Component {
public:
    std::vector<std::string> hint_data;
    std::int32_t display_hintNumber = 0;  // index drawn last
    std::int32_t previousHint = -1;       // index shown last; -1 before the first
    // Set by the menu controller from its scene value; carries across loads.
    static bool enableHints;

    engine::Routine showHint();

    void on_start() override;
    void fields(engine::Fields& f) override;

    static void reset_statics();
};

}  // namespace game
