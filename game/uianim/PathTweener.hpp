#pragma once
// Moves and turns its object through authored poses, each time it is enabled,
// as one sequence on scaled time. Pose i is a move to its world position, then
// a turn to its world rotation (the shortest way), each tweenDuration seconds
// and each after its own wait of tweenDuration x i seconds; the steps run one
// after another, so with tweenDuration 1 and three poses the moves begin at 0,
// 3 and 8 seconds. Poses are read when the sequence is made.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
}

namespace game {

class PathTweener : public engine::Component {
public:
    float tweenDuration = 1.0f;  // seconds, each move and each turn
    std::vector<engine::Ref<engine::GameObject>> pathTransforms;

    void on_enable() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
