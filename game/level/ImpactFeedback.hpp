#pragma once
// What the player feels of a crash: when the vehicle this sits on (the object
// with the rigid body) starts touching something solid, a crash sound and a
// short shake of the chase camera, both by the impact's strength. Strength is
// the speed at which the two sides closed along the contact normal, in m/s, so
// scraping along a wall is soft and a head-on hit is hard. Up to soft_speed
// nothing happens (kerbs, nudges); from full_speed on, full volume and the
// largest shake; in between both grow linearly. Damage is none of its business.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class CarCamera;
struct Collision;
}  // namespace engine

namespace game {

class ImpactFeedback : public engine::Component {
public:
    engine::Ref<engine::CarCamera> camera;  // shaken on impact; may be empty
    engine::ClipName clip{"crash"};
    float soft_speed = 3.0f;      // m/s: at or below, nothing
    float full_speed = 16.0f;     // m/s: full volume and the largest shake
    float min_volume = 0.25f;     // the volume just above soft_speed
    float max_shake = 0.35f;      // metres, at full_speed
    float shake_seconds = 0.45f;  // real time
    // Real seconds after an impact in which only a harder one is felt (a car
    // bouncing along a wall makes one crash, not twenty).
    float settle_seconds = 0.3f;

    struct Response {
        float volume = 0.0f;  // 0 .. 1; 0 plays nothing
        float shake = 0.0f;   // metres
    };
    // What an impact of `speed` m/s gives.
    Response response(float speed) const;
    // The closing speed along the normal of a contact heard by this side.
    static float impact_speed(const engine::Collision& contact);

    void on_create() override;
    void on_contact_start(const engine::Collision& contact) override;
    void fields(engine::Fields& f) override;

private:
    engine::Ref<engine::AudioSource> source_;  // on a child of its own
    double settled_at_ = -1.0;                 // real seconds
    float last_speed_ = 0.0f;
};

}  // namespace game
