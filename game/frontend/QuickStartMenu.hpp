#pragma once
// The menu scene's stand-in until the full main menu, level selection and
// garage arrive: one button a ground chapter, starting its next level with the
// chapter's first (always owned) vehicle, and the coin balance.
#include "engine/core/component.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class QuickStartMenu : public engine::Component {
public:
    engine::Ref<engine::Text> coinsLabel;

    void on_start() override;
    // Chooses `chapter` (0-based), stores its highest unlocked level as the
    // level to play, and loads the gameplay scene.
    void StartChapter(int chapter);
    void fields(engine::Fields& f) override { f("coinsLabel", coinsLabel); }
};

}  // namespace game
