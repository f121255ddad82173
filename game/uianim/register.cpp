/*
 * Registers the module's components with the engine's registry under the names of their classes,
 * with two methods, Shake and AddCurrency, registered beside their types.
 */
#include "game/uianim/register.hpp"

#include "game/uianim/CurrencyTweener.hpp"
#include "game/uianim/CutsceneTweener.hpp"
#include "game/uianim/PathTweener.hpp"
#include "game/uianim/RectTweener.hpp"
#include "game/uianim/ScaleTween.hpp"
#include "game/uianim/TweenManager.hpp"
#include "game/uianim/TweenManager3D.hpp"

namespace game {

// TweenWrapper is absent because it is no component: it has only static functions and cannot be
// constructed.
void register_uianim_components(engine::ComponentRegistry& registry) {
    registry.add<TweenManager>("TweenManager").op("Shake", &TweenManager::Shake);
    registry.add<RectTweener>("RectTweener");
    registry.add<TweenManager3D>("TweenManager3D");
    registry.add<ScaleTween>("ScaleTween");
    registry.add<btnShine>("btnShine");
    registry.add<PathTweener>("PathTweener");
    registry.add<CurrencyTweener>("CurrencyTweener")
        .op("AddCurrency", &CurrencyTweener::AddCurrency);
    registry.add<CutsceneTweener>("CutsceneTweener");
}

void reset_uianim_statics() {}

}  // namespace game
