#pragma once
// A named place on the map (a landmark): objectives name the nearest one, and
// the minimap draws it as a label at its object's position.
//
// Places stand still nearly always and are asked about several times a frame
// (each mission target names its nearest place; the minimap labels them all),
// so the list of places and each asked point's nearest place are kept. A place
// watches its transform (Transform::watch) from its creation to its
// destruction: a place moved, made or destroyed, or the engine's structure
// changed, and the kept answers are worked out again.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Engine;
}  // namespace engine

namespace game {

class PlaceName : public engine::Component {
public:
    std::string text;  // as objectives say it: "the stadium"

    void on_create() override;
    void on_destroy() override;
    void fields(engine::Fields& f) override;
};

// The places on the loaded scenes' active objects, as
// Engine::find_objects_of_type finds them. Valid until the next call.
const std::vector<const PlaceName*>& places_of(const engine::Engine& e);
// The place nearest to `at` on the ground (x and z), the first of equally
// near ones; nullptr when there are none.
const PlaceName* nearest_place(const engine::Engine& e, engine::Vec3 at);

}  // namespace game
