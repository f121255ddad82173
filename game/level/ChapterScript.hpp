#pragma once
// One chapter's authored data. The same component serves the menu scene (the
// chapter's level-selection panel, level buttons, vehicle display and vehicle
// list) and the gameplay scene (the chapter's level objects and the minimap
// height); each scene keeps its own list of chapters.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class ChapterScript : public engine::Component {
public:
    // Menu scene: the level-selection panel (it carries a horizontal scroll view).
    engine::Ref<engine::GameObject> chapterObject;
    // Gameplay scene: level objects by 0-based level index (each with a
    // LevelHandler). Menu scene: the level buttons in the same order.
    std::vector<engine::Ref<engine::GameObject>> levelArray;
    // Menu scene: the vehicle display and the vehicles by vehicle number.
    engine::Ref<engine::GameObject> vehicleObject;
    std::vector<engine::Ref<engine::GameObject>> vehicleArray;
    // Gameplay scene: metres of minimap height for this chapter.
    std::int32_t minimapHeight = 0;

    void fields(engine::Fields& f) override;
};

}  // namespace game
