/*
 * Drives a Bullet raycast vehicle from pedal and steering input and passes the outcome on to
 * sound, brake lamps and visual wheels. Each fixed step looks up the physics body, rebuilds the
 * vehicle if the world, body or serial has changed, then turns input into throttle, brake and
 * steering for the four wheels. Bullet does the suspension and tyre work itself, as an action
 * registered with the world. The frame update only reads what the steps left behind and applies no
 * forces. Wheel indices keep one order: front left, front right, rear left, rear right. The world
 * refers to the vehicle while acting_ is true, so it is removed there before being destroyed.
 */
#include "engine/vehicle/car_controller.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/lens_clearance.hpp"
#include "engine/vehicle/vehicle_recovery.hpp"

namespace engine {

namespace {

Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

// Wheel rays see solid things only: not triggers, not the car itself. Ground
// without a rigid body (static colliders) is the world's fixed body.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& self)
        : world_(world), self_(self) {}

    // Returning null tells the vehicle that the wheel is in the air. Any other pointer is the body
    // the wheel stands on, so a hit on a collider without a rigid body still has to return
    // something non-null.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& f, const btVector3& t, const btCollisionObject& s)
                : ClosestRayResultCallback(f, t), self(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                // The base test applies the collision group and mask filter. The ray starts inside
                // or near the chassis, so without the self test below it could hit the car's own
                // shape.
                if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
                const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return obj != &self && obj->hasContactResponse();
            }
            const btCollisionObject& self;
        };
        Callback cb(from, to, self_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        if (auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject)))
            return body;
        return &btTypedConstraint::getFixedBody();
    }

private:
    // Both are plain references, so the raycaster is dropped in unbind() together with the vehicle
    // that uses it.
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
};

// Has to be a template: the requires test and the discarded branch depend on E, so this still
// compiles with an engine type that has no get<Input>().
template <class E>
Input* provided_input(E& e) {
    if constexpr (requires { e.template get<Input>(); }) {
        return e.template get<Input>();
    } else {
        return nullptr;
    }
}

float approach(float current, float target, float max_step) {
    if (current < target) return std::min(current + max_step, target);
    return std::max(current - max_step, target);
}

struct PresetTuning {
    float motor = 1.0f;
    float front_grip = 1.0f;
    float rear_grip = 1.0f;
    float steer = 1.0f;
};

// Factors on the authored values, in the order motor, front grip, rear grip, steer. Drift leaves
// the rear less grip than the front (0.6 against 1.1), so the tail lets go first. Simulator falls
// through to the defaults, all 1.
PresetTuning preset_tuning(DrivingPreset p) {
    switch (p) {
        case DrivingPreset::Arcade:
            return {1.3f, 1.3f, 1.3f, 1.15f};
        case DrivingPreset::Drift:
            return {1.15f, 1.1f, 0.6f, 1.1f};
        case DrivingPreset::Simulator:
            break;
    }
    return {};
}

}  // namespace

// Constructor and destructor are defined here because the header only forward declares the Bullet
// types, and unique_ptr needs them complete to delete them.
CarController::CarController() = default;

CarController::~CarController() {
    unbind();
}

Input* CarController::find_input() const {
    if (input) return input;
    return provided_input(engine());
}

float CarController::forward_speed() const {
    if (const Rigidbody* rb = get_component<Rigidbody>())
        return glm::dot(rb->velocity(), transform().forward());
    return 0.0f;
}

// Removes the part of the velocity along the car's up axis and keeps the rest, sideways sliding
// included. 10 m/s forward with 2 m/s of bounce reads 36 km/h.
float CarController::speed_kmh() const {
    // Along the road only: the springs' bounce is not speed.
    if (const Rigidbody* rb = get_component<Rigidbody>()) {
        const Vec3 v = rb->velocity();
        const Vec3 up = transform().up();
        return glm::length(v - up * glm::dot(v, up)) * 3.6f;
    }
    return 0.0f;
}

// Counts the contacts found by the vehicle's latest wheel rays, so it lags the current pose until
// the next physics step.
int CarController::wheels_on_ground() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    return n;
}

// Returns the first problem found, or an empty string. The comparisons are written negated so that
// NaN, which fails every comparison, is rejected too. max_speed_kmh and max_reverse_kmh are
// divisors in on_fixed_update and must not be zero.
std::string CarController::tuning_problem() const {
    const std::pair<const char*, float> must_be_positive[] = {
        {"wheel_radius", wheel_radius},
        {"suspension_rest", suspension_rest},
        {"suspension_stiffness", suspension_stiffness},
        {"max_speed_kmh", max_speed_kmh},
        {"max_reverse_kmh", max_reverse_kmh},
        {"half_track", half_track},
    };
    for (auto& [name, value] : must_be_positive) {
        if (!(value > 0.0f) || !std::isfinite(value))
            return std::string(name) + " must be positive, got " + std::to_string(value);
    }
    const std::pair<const char*, float> must_not_be_negative[] = {
        {"brake_force", brake_force},     {"reverse_share", reverse_share},
        {"reverse_delay", reverse_delay}, {"stability", stability},
        {"steer_speed", steer_speed},     {"steer_return_speed", steer_return_speed},
    };
    for (auto& [name, value] : must_not_be_negative) {
        if (!(value >= 0.0f) || !std::isfinite(value))
            return std::string(name) + " must be 0 or more, got " + std::to_string(value);
    }
    if (!(handbrake_grip >= 0.0f && handbrake_grip <= 1.0f))
        return "handbrake_grip must be from 0 to 1, got " + std::to_string(handbrake_grip);
    if (!(front_axle > rear_axle))
        return "front_axle (" + std::to_string(front_axle) + ") must lie ahead of rear_axle (" +
               std::to_string(rear_axle) + ")";
    return {};
}

// Builds the vehicle but does not register it with the world; on_fixed_update does that once it
// knows the car is not kinematic. The raycaster comes first because the vehicle keeps a bare
// pointer to it.
void CarController::bind(PhysicsWorld& world, btRigidBody& body, std::uint64_t serial) {
    unbind();
    world_ = &world;
    chassis_ = &body;
    serial_ = serial;
    raycaster_ = std::make_unique<WheelRaycaster>(world.bullet_world(), body);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet scales the spring force by the chassis mass, so the sag does not depend on weight: on
    // level ground at 9.81 m/s² a stiffness of 30 on four wheels settles at 9.81 / (4 * 30), about
    // 0.08 m.
    tuning.m_suspensionStiffness = suspension_stiffness;
    tuning.m_suspensionCompression = damping_compression;
    tuning.m_suspensionDamping = damping_relaxation;
    tuning.m_frictionSlip = friction_slip;
    // In centimetres, so the spring may move half a metre either way from its rest length.
    tuning.m_maxSuspensionTravelCm = 50.0f;
    tuning.m_maxSuspensionForce = 1.0e6f;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &body, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);
    // Wheels 0 and 1 are the front pair and 2 and 3 the rear, left before right. The `i < 2` tests
    // and the visual wheel array in on_update rely on this order.
    const float xs[4] = {-half_track, half_track, -half_track, half_track};
    const float zs[4] = {front_axle, front_axle, rear_axle, rear_axle};
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = vehicle_->addWheel(btVector3(xs[i], connection_height, zs[i]), down, axle,
                                            suspension_rest, wheel_radius, tuning, i < 2);
        w.m_rollInfluence = roll_influence;
        w.m_wheelsDampingCompression = damping_compression;
        w.m_wheelsDampingRelaxation = damping_relaxation;
    }
    // Starts each spring at its rest length with no speed, until the first wheel rays measure the
    // real one.
    vehicle_->resetSuspension();
}

// Can be called at any time, also when nothing is bound. world_ may be out of date, so it is only
// compared with the engine's current world and used when the two match. The action is removed
// before the vehicle is deleted, and the vehicle goes before the raycaster it points to.
void CarController::unbind() {
    if (vehicle_ && acting_ && world_ && PhysicsWorld::of(engine()) == world_)
        world_->remove_action(*vehicle_);
    acting_ = false;
    vehicle_.reset();
    raycaster_.reset();
    world_ = nullptr;
    chassis_ = nullptr;
    serial_ = 0;
}

// Clearing chassis_ through unbind() means the next fixed step that finds a body builds a new
// vehicle from the current tuning.
void CarController::on_disable() {
    unbind();
    throttle_ = brake_ = 0.0f;
    show_brake_lights(false);
}

void CarController::on_fixed_update() {
    PhysicsWorld* world = PhysicsWorld::of(engine());
    Rigidbody* rb = get_component<Rigidbody>();
    if (!world || !rb) {
        unbind();
        return;
    }
    std::uint64_t serial = 0;
    btRigidBody* body = world->bullet_body(*rb, &serial);
    if (!body) {
        unbind();
        return;
    }
    // A changed serial alone is enough to rebuild, even when the body's address is the same.
    // Tuning is checked only here, so values edited on a bound car are not checked again until the
    // next bind.
    if (world != world_ || body != chassis_ || serial != serial_) {
        const std::string problem = tuning_problem();
        if (!problem.empty()) {
            // A rejected car stays unbound and comes back here every step. reported_ keeps the
            // same message from being logged each time, and corrected values bind on the next
            // step.
            if (problem != reported_)
                log_line("vehicle: '" + game_object().path() + "' CarController: " + problem +
                         "; the car is not driven");
            reported_ = problem;
            unbind();
            return;
        }
        // Forgets the old message, so the same problem is logged again if it returns later.
        reported_.clear();
        bind(*world, *body, serial);
    }

    // A frozen (kinematic) car takes no part in the step.
    if (rb->is_kinematic) {
        // The vehicle itself is kept, so a car that stops being kinematic is registered again
        // below without a rebuild. acting_ pairs each add with one remove.
        if (acting_) world_->remove_action(*vehicle_);
        acting_ = false;
        throttle_ = brake_ = 0.0f;
        return;
    }
    if (!acting_) {
        world_->add_action(*vehicle_);
        acting_ = true;
    }
    // Bullet puts resting bodies to sleep and does not move them while they sleep, so a parked car
    // could ignore the throttle.
    if (body->getActivationState() != DISABLE_DEACTIVATION)
        body->forceActivationState(DISABLE_DEACTIVATION);

    const float dt = engine().time().fixed_delta;
    const PresetTuning preset = preset_tuning(CarSettings::driving_preset);
    float vertical = 0.0f;
    float horizontal = 0.0f;
    bool handbrake = false;
    if (can_control) {
        if (Input* in = find_input()) {
            vertical = in->axis("Vertical");
            horizontal = in->axis("Horizontal");
            handbrake = in->key_held("space");
        }
        // Keys and pedals are summed before clamping: full forward on both still gives 1, while
        // forward on the keys against a full brake pedal gives 0 and the car coasts.
        vertical = std::clamp(vertical + pedal_throttle - pedal_brake, -1.0f, 1.0f);
        horizontal = std::clamp(horizontal + pedal_steer, -1.0f, 1.0f);
        handbrake = handbrake || pedal_handbrake;
    }

    const float v = forward_speed();
    const float kmh = std::abs(v) * 3.6f;
    // Call this once per step only, since it adds dt to the rest timer.
    const Pedals pedals = read_pedals(vertical, v, dt);
    const float throttle = pedals.throttle;
    const float brake = pedals.brake;
    throttle_ = throttle;
    brake_ = brake;
    handbrake_ = handbrake;
    show_brake_lights(brake > 0.05f || throttle < 0.0f);

    // Engine force fades out towards the top speed of the gear in use.
    float force = 0.0f;
    if (throttle > 0.0f) {
        // The square root keeps more pull in the middle of the range: at 45 of 90 km/h the fade is
        // 0.5 and the factor 0.71, so 6000 N becomes about 4240 N. The clamp keeps the root's
        // argument from going negative above top speed.
        const float fade = 1.0f - std::clamp(kmh / max_speed_kmh, 0.0f, 1.0f);
        force = motor_force * preset.motor * throttle * std::sqrt(fade);
    } else if (throttle < 0.0f) {
        const float fade = 1.0f - std::clamp(kmh / max_reverse_kmh, 0.0f, 1.0f);
        // throttle is negative here and so is the force. The preset's motor factor is not applied
        // in reverse.
        force = reverse_share * motor_force * throttle * std::sqrt(fade);
    }
    // Wheel brakes are a limit on the rolling impulse each step.
    const float coast = (throttle == 0.0f) ? coast_brake_force : 0.0f;
    // Force times dt gives the impulse Bullet expects, split over four wheels. Full braking with a
    // 0.02 s step is (17000 + 600) * 0.25 * 0.02 = 88 N·s per wheel; coasting drag is included
    // because the throttle is zero.
    const float wheel_brake = (brake * brake_force + coast) * 0.25f * dt;
    const float rear_hand = handbrake ? handbrake_force * 0.5f * dt : 0.0f;

    const float speed_t = std::clamp(kmh / max_speed_kmh, 0.0f, 1.0f);
    // Blends linearly from the low-speed to the high-speed angle: at 45 of 90 km/h, 35 + (10 - 35)
    // * 0.5 = 22.5 degrees before the preset factor.
    const float max_angle =
        (max_steer_angle + (high_speed_steer_angle - max_steer_angle) * speed_t) * preset.steer;
    const float steer_target = horizontal * max_angle;
    // Steering towards a smaller angle or the other side uses the faster return speed. Going from
    // 10 to -20 degrees unwinds at 320 degrees per second until the angle crosses zero, then turns
    // in at 160.
    const bool centring = std::abs(steer_target) < std::abs(steer_) || steer_target * steer_ < 0.0f;
    steer_ = approach(steer_, steer_target, (centring ? steer_return_speed : steer_speed) * dt);
    const float steer_rad = glm::radians(steer_);

    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        // Written every step, so a preset change or the handbrake acts without a rebind. With the
        // defaults a rear wheel drops from 1.6 to 0.72 while the handbrake is held.
        w.m_frictionSlip = friction_slip * (front ? preset.front_grip : preset.rear_grip) *
                           (!front && handbrake ? handbrake_grip : 1.0f);
        vehicle_->setSteeringValue(front ? steer_rad : 0.0f, i);
        const bool held = !front && handbrake;
        // Bullet uses a wheel's brake only when its engine force is zero, so a held rear wheel
        // must get no drive or the handbrake would do nothing. The front wheels keep their quarter
        // each.
        vehicle_->applyEngineForce(held ? 0.0f : force * 0.25f, i);
        vehicle_->setBrake(held ? rear_hand + wheel_brake : wheel_brake, i);
    }

    // Air drag against the motion.
    const btVector3 vel = body->getLinearVelocity();
    const float speed = vel.length();
    // The force grows with the square of speed, because vel already carries one factor of it: at
    // 25 m/s, 0.45 * 625 is about 281 N.
    if (speed > 0.01f) body->applyCentralForce(-vel * (air_drag * speed));
    steady(*body);
}

// Gives throttle or brake, not both, and treats an axis within 0.05 of zero as released. stopping_
// remembers that the back pedal began as a brake: it is set above 0.5 m/s and holds until the car
// has been slower than that for reverse_delay. Pressing back from a standstill reverses at once,
// as does letting go and pressing again.
CarController::Pedals CarController::read_pedals(float vertical, float v, float dt) {
    Pedals p;
    if (!can_control) {
        stopping_ = false;
        p.brake = 1.0f;
    } else if (vertical > 0.05f) {
        stopping_ = false;
        if (v < -0.5f)
            p.brake = vertical;  // rolling back: forward first brakes
        else
            p.throttle = vertical;
    } else if (vertical < -0.05f) {
        if (v > 0.5f) {
            stopping_ = true;
            // The timer restarts whenever the car is above 0.5 m/s, so only an unbroken rest
            // counts. With 0.4 s and 0.02 s steps that is about 20 steps.
            at_rest_ = 0.0f;
        } else if (stopping_) {
            at_rest_ += dt;
            stopping_ = at_rest_ < reverse_delay;
        }
        if (stopping_)
            p.brake = -vertical;
        else
            p.throttle = vertical;  // reverse
    } else {
        stopping_ = false;
    }
    return p;
}

// lights_ is recorded even without a lamp, so brake_lights_on() still answers. The lamp is touched
// only when its state differs.
void CarController::show_brake_lights(bool on) {
    lights_ = on;
    GameObject* lamp = brake_lights.get();
    if (lamp && lamp->active_self() != on) lamp->set_active(on);
}

// With every wheel off the ground no torque is applied, so the car tumbles freely in the air.
void CarController::steady(btRigidBody& body) {
    // Gravity on a mass `stability` below the origin: m g d (up x Y), zero upright.
    if (stability <= 0.0f || wheels_on_ground() == 0) return;
    // Column 1 of the basis is the body's own up axis in world space. The cross product's length
    // is the sine of the tilt: 1200 kg at 30 degrees gives 0.35 * 9.81 * 1200 * 0.5, about 2060
    // N·m. The floor on the inverse mass avoids dividing by zero.
    const btVector3 up = body.getWorldTransform().getBasis().getColumn(1);
    const btVector3 torque =
        up.cross(btVector3(0, 1, 0)) * (stability * 9.81f / std::max(body.getInvMass(), 1e-6f));
    body.applyTorque(torque);
}

void CarController::on_update() {
    // Engine sound: engine speed from road speed, load from the pedal.
    const float top = std::max(max_speed_kmh, 1.0f);
    const float revs = std::clamp(speed_kmh() / top, 0.0f, 1.0f);
    const float dt = engine().time().delta;
    // Moves by at most 3 per second, so a pedal pressed to the floor takes a third of a second to
    // be heard in full.
    load_ = approach(load_, std::abs(throttle_), 3.0f * dt);
    // Half of top speed at full load gives 0.5 + 0.15 = 0.65 of the range, a pitch of 1.4 with the
    // defaults.
    const float target_pitch = min_engine_pitch + (max_engine_pitch - min_engine_pitch) *
                                                      std::clamp(revs + 0.15f * load_, 0.0f, 1.0f);
    // std::clamp needs its lower bound first, and the two authored pitches may be given in either
    // order.
    pitch_ = std::clamp(target_pitch, std::min(min_engine_pitch, max_engine_pitch),
                        std::max(min_engine_pitch, max_engine_pitch));
    volume_ = max_engine_volume * std::clamp(0.4f + 0.6f * std::max(revs, load_), 0.0f, 1.0f);
#if ROADWING_VEHICLE_AUDIO
    if (AudioSource* src = engine_sound.get()) {
        src->pitch = pitch_;
        src->volume = volume_;
    }
#endif
    if (engine_sound_sink) engine_sound_sink->set_engine_sound(pitch_, volume_);

    // Visual wheels follow the simulated ones.
    if (!vehicle_) return;
    GameObject* wheels[4] = {wheel_front_left.get(), wheel_front_right.get(), wheel_rear_left.get(),
                             wheel_rear_right.get()};
    for (int i = 0; i < 4; ++i) {
        if (!wheels[i]) continue;
        // False asks for the chassis pose of the last physics step instead of the interpolated
        // one.
        vehicle_->updateWheelTransform(i, false);
        const btTransform& t = vehicle_->getWheelTransformWS(i);
        const btQuaternion q = t.getRotation();
        // Bullet stores quaternions as x, y, z, w, while this constructor takes w first.
        wheels[i]->transform().set_position_and_rotation(vec(t.getOrigin()),
                                                         Quat(q.w(), q.x(), q.y(), q.z()));
    }
}

// Pedal values, input and engine_sound_sink are left out, as they are set at run time. Changes to
// wheel mounts, radius, springs or damping reach a bound vehicle only at its next bind; drive,
// brake, steering and friction_slip values are read every step.
void CarController::fields(Fields& f) {
    f("can_control", can_control);
    f("min_engine_pitch", min_engine_pitch);
    f("max_engine_pitch", max_engine_pitch);
    f("max_engine_volume", max_engine_volume);
#if ROADWING_VEHICLE_AUDIO
    f("engine_sound", engine_sound);
#endif
    f("max_speed_kmh", max_speed_kmh);
    f("max_reverse_kmh", max_reverse_kmh);
    f("motor_force", motor_force);
    f("reverse_share", reverse_share);
    f("brake_force", brake_force);
    f("handbrake_force", handbrake_force);
    f("handbrake_grip", handbrake_grip);
    f("coast_brake_force", coast_brake_force);
    f("air_drag", air_drag);
    f("max_steer_angle", max_steer_angle);
    f("high_speed_steer_angle", high_speed_steer_angle);
    f("reverse_delay", reverse_delay);
    f("steer_speed", steer_speed);
    f("steer_return_speed", steer_return_speed);
    f("stability", stability);
    f("brake_lights", brake_lights);
    f("front_axle", front_axle);
    f("rear_axle", rear_axle);
    f("half_track", half_track);
    f("connection_height", connection_height);
    f("wheel_radius", wheel_radius);
    f("suspension_rest", suspension_rest);
    f("suspension_stiffness", suspension_stiffness);
    f("damping_compression", damping_compression);
    f("damping_relaxation", damping_relaxation);
    f("friction_slip", friction_slip);
    f("roll_influence", roll_influence);
    f("wheel_front_left", wheel_front_left);
    f("wheel_front_right", wheel_front_right);
    f("wheel_rear_left", wheel_rear_left);
    f("wheel_rear_right", wheel_rear_right);
}

// The strings are the names that components and their operations are looked up by, so renaming one
// breaks whatever refers to it.
void register_vehicle_components(ComponentRegistry& registry) {
    registry.add<CarController>("CarController");
    registry.add<VehicleRecovery>("VehicleRecovery").op("Recover", &VehicleRecovery::recover);
    registry.add<CarCamera>("CarCamera")
        .op("NextCameraMode", &CarCamera::next_camera_mode)
        .op("Snap", &CarCamera::snap);
    registry.add<LensClearance>("LensClearance");
}

}  // namespace engine
