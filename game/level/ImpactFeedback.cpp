#include "game/level/ImpactFeedback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/vehicle/car_camera.hpp"

namespace game {

ImpactFeedback::Response ImpactFeedback::response(float speed) const {
    if (!std::isfinite(speed) || speed <= soft_speed || !(full_speed > soft_speed)) return {};
    const float t = std::min(1.0f, (speed - soft_speed) / (full_speed - soft_speed));
    return {min_volume + (1.0f - min_volume) * t, max_shake * t};
}

float ImpactFeedback::impact_speed(const engine::Collision& contact) {
    // The normal points from the other side towards this one: closing in, this
    // side's velocity relative to the other points against it.
    return std::max(0.0f, -glm::dot(contact.relative_velocity, contact.normal));
}

void ImpactFeedback::on_create() {
    // A source of its own, last among the vehicle's sounds (its "Sounds" group
    // when it has one), so the HUD's muting of the vehicle's sounds treats it
    // like the others. Never a new last child of the root: the stops find the
    // vehicle's body as that.
    engine::GameObject& holder = engine().create_object("ImpactSound");
    engine::Transform* sounds = transform().find("Sounds");
    holder.transform().set_parent(sounds ? sounds : &transform(), false);
    source_.reset(&holder.add_component<engine::AudioSource>());
}

void ImpactFeedback::on_contact_start(const engine::Collision& contact) {
    const float speed = impact_speed(contact);
    const Response r = response(speed);
    if (r.volume <= 0.0f) return;
    const double now = engine().time().unscaled_time;
    if (settled_at_ >= 0.0 && now < settled_at_ + settle_seconds && speed <= last_speed_) return;
    settled_at_ = now;
    last_speed_ = speed;
    if (engine::AudioSource* s = source_.get()) {
        s->volume = r.volume;
        s->play_clip(clip);
    }
    if (engine::CarCamera* cam = camera.get()) cam->add_shake(r.shake, shake_seconds);
}

void ImpactFeedback::fields(engine::Fields& f) {
    f("camera", camera);
    f("clip", clip);
    f("soft_speed", soft_speed);
    f("full_speed", full_speed);
    f("min_volume", min_volume);
    f("max_shake", max_shake);
    f("shake_seconds", shake_seconds);
    f("settle_seconds", settle_seconds);
}

}  // namespace game
