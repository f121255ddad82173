#pragma once
// The interface-animation module's part of the game's registration and static
// reset.
#include "engine/core/registry.hpp"

namespace game {

// TweenManager (Shake), RectTweener, TweenManager3D, ScaleTween, btnShine,
// PathTweener, CurrencyTweener (AddCurrency) and CutsceneTweener.
void register_uianim_components(engine::ComponentRegistry& registry);

// The module keeps no statics (TweenWrapper holds no state between calls);
// kept so the game's reset names every module.
void reset_uianim_statics();

}  // namespace game
