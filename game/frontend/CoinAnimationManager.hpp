#pragma once
// Coin markers that fly to the coin counter (the daily prize wheel's payout):
// SpawnCoins makes a copy of `markerTemplate` where the player touched and
// MoveCoins sends it to anchored position (0, 0) under this manager's own
// rectangle in 1 second, then hides it (markers are deactivated, not
// destroyed). The manager of the loaded scene is `instance`.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class CoinAnimationManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> markerTemplate;
    engine::Ref<engine::Canvas> _canvas;
    static engine::Ref<CoinAnimationManager> instance;

    void on_create() override;
    void on_destroy() override;
    // `pos` is used on a world-space canvas; a screen canvas starts the marker
    // at the pointer.
    void SpawnCoins(engine::Vec3 pos);
    void MoveCoins(engine::GameObject* obj);

    void fields(engine::Fields& f) override;
    static void reset_statics() { instance = {}; }

    engine::Vec3 last_spawn() const { return finalPos; }

private:
    engine::Vec3 finalPos{0.0f};
};

}  // namespace game
