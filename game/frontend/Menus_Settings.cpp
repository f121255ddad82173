// The menu controller's settings dialog: three quality presets for this run,
// and the two volume sliders, applied and stored by the sound manager.
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/frontend/menu_support.hpp"

namespace game {

namespace {

struct QualityPreset {
    int level;
    int anti_aliasing;
};

// Buttons 1 (low), 2 (medium), 3 (high). Vertical sync is off in each.
constexpr QualityPreset kQualityPresets[] = {{1, 0}, {3, 0}, {5, 1}};

}  // namespace

void Menus_Script_Handler::changeQuality_Settings(int temp) {
    menu::click();
    if (temp < 1 || temp > 3) return;
    const QualityPreset& preset = kQualityPresets[temp - 1];
    if (auto* p = engine().get<engine::Platform>()) {
        p->set_quality_level(preset.level, false);
        p->set_vsync(0);
        p->set_anti_aliasing(preset.anti_aliasing);
    }
    menu::show(lowCheck, temp == 1);
    menu::show(mediumCheck, temp == 2);
    menu::show(highCheck, temp == 3);
}

void Menus_Script_Handler::ChangeVolume() {
    if (SoundManager_Script* sm = menu::sound()) sm->changeVolume();
}

void Menus_Script_Handler::ChangeMusic() {
    if (SoundManager_Script* sm = menu::sound()) sm->changeMusic_Vol();
}

}  // namespace game
