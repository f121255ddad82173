#pragma once
// A camera gliding through authored shots for ever. Each shot glides the camera
// from its start pose to its end pose over tweenDuration seconds (scaled time);
// then the fader's object is switched on (its TweenManager fades it in), after
// one second of real time the camera cuts to the next shot's start pose, the
// fader clears over the fader preset's duration (scaled time) and is switched
// off, and the next glide begins. After the last shot comes the first again.
//
// Enabling the component starts over at shot 0. Disabling it stops the cycle
// (its glide, its clearing fade and its wait), so a later enable never runs two
// cycles side by side.
//
// Broken shots are logged: a shot with no start pose leaves the camera where it
// is, one with no end pose holds it still for tweenDuration. With no fader the
// cut happens in view; with no fader preset the clearing takes 1 second.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"

namespace engine {
class GameObject;
}

namespace game {

class TweenManager;

// One shot of the cutscene camera.
struct TransitionTween {
    engine::Ref<engine::GameObject> startingTransform;  // the camera's pose as the shot starts
    engine::Ref<engine::GameObject> endingTransform;    // and as it ends
    float tweenDuration = 3.0f;                         // seconds

    void fields(engine::Fields& f) {
        f("startingTransform", startingTransform);
        f("endingTransform", endingTransform);
        f("tweenDuration", tweenDuration);
    }
};

class CutsceneTweener : public engine::Component {
public:
    engine::Ref<engine::GameObject> cameraObject;
    std::vector<TransitionTween> CameraTransform;  // the shots, in playing order
    engine::Ref<engine::Image> fader;              // full-screen image hiding the cut
    engine::Ref<TweenManager> faderTweenManager;   // its duration: the clearing fade
    int index = 0;                                 // the shot being played

    // Glides the current shot.
    void ChangeCamera();
    // Advances to the next shot behind the fader.
    engine::Routine NextCamera();

    void on_enable() override;
    void on_disable() override;
    void fields(engine::Fields& f) override;

private:
    // The current shot, or nullptr (logged) when index is outside the list.
    const TransitionTween* shot();
    // Puts the camera at the current shot's start pose.
    void cut_to_start();
    void clear_fader();

    engine::Tween glide_;
    engine::Tween clearing_;
};

}  // namespace game
