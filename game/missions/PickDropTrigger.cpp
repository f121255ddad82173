/*
 * Catches a vehicle whose "Park"-tagged collider stays in the stop's trigger, freezes it, sets it
 * on the stop's pose, then runs the ending that fits the level. Physics calls on_trigger_stay,
 * which pins the body and schedules its release before handing over to Reached. In a parking level
 * Reached starts DelayedOff; otherwise it looks up the vehicle, its door and seat, sets enter, and
 * picks a routine by type. The routines are timed sequences that fetch the level controller again
 * after their waits, and DropTriggerReached and Drop_firstlevel finish through level_end.
 */
#include "game/missions/PickDropTrigger.hpp"

#include <string>

#include "engine/anim/camera_effects.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/InvokeExtention.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/links.hpp"

namespace game {

using missions::set_active;

namespace {
// Loaded again when a stop ends in the free-roam chapter, where other chapters call
// level_complete_dailoug instead.
constexpr int kGameplaySceneIndex = 2;

// The vehicle root for a "Park" body collider: two levels above it by the
// vehicle layout. A body whose layout is shallower falls back to the object of
// the rigid body it belongs to, so it is still caught rather than left driving.
engine::GameObject& vehicle_root(engine::Collider& body) {
    // With the chain root > group > body, the collider's grandparent is returned. A body directly
    // under the root has no grandparent, so its rigid body's object is taken, and failing that the
    // top of its hierarchy; the result is a reference and needs no null check.
    engine::GameObject* o = &body.game_object();
    if (o->parent() && o->parent()->parent()) return *o->parent()->parent();
    if (engine::Rigidbody* rb = body.attached_rigidbody()) return rb->game_object();
    return o->transform().root().game_object();
}

// The root's own body wins; the collider's attached body covers a vehicle that carries it
// elsewhere. The result can be null, and the caller then aligns the vehicle without freezing it.
engine::Rigidbody* vehicle_body(engine::GameObject& root, engine::Collider& body) {
    if (auto* rb = root.get_component<engine::Rigidbody>()) return rb;
    return body.attached_rigidbody();
}
}  // namespace

void PickDropTrigger::fields(engine::Fields& f) {
    f("Cutscene", Cutscene);
    f("GroundCamera", GroundCamera);
    f("type", type);
    f("DropTarget", DropTarget);
    f("Driver", Driver);
    f("DoorAnimator", DoorAnimator);
    f("enter", enter);
    f("Player", Player);
    f("once", once);
}

void PickDropTrigger::on_create() {
    const auto kind = static_cast<std::int32_t>(type);
    // The value comes from authored data through fields(), so it may lie outside the enum. It is
    // only reported here; such a stop later takes the default branch in Reached.
    if (kind < 0 || kind > static_cast<std::int32_t>(Type::secondLevelCutScene)) {
        engine::log_line("PickDropTrigger " + game_object().path() +
                         ": field type = " + std::to_string(kind) +
                         " is not a stop kind (0 PickUp, 1 Drop, 2 firstLevelCutScene, 3 "
                         "secondLevelCutScene); the stop only catches the vehicle");
    }
}

void PickDropTrigger::on_trigger_stay(engine::Collider& other) {
    // This event repeats while the vehicle is inside, so enter makes an ordinary stop act once. A
    // parking stop returns from Reached before enter is set, so there each further call pins the
    // vehicle again, and once keeps the ending from starting twice.
    if (!other.game_object().compare_tag("Park") || enter) return;
    Gameplay_Script_Handler* gp = level_controller();
    if (gp) set_active(gp->fade_Image, true);

    engine::GameObject& root = vehicle_root(other);
    engine::Rigidbody* rb = vehicle_body(root, other);
    if (rb) {
        // Both velocities are cleared along with the freeze, so the vehicle does not carry its
        // approach speed into the stop.
        rb->set_velocity(engine::Vec3(0.0f));
        rb->set_angular_velocity(engine::Vec3(0.0f));
        rb->is_kinematic = true;
    }
    const engine::Transform& stop = transform();
    // The turn and the hold time follow the object's name, not its type, so renaming a stop in the
    // scene changes both.
    const bool drop_named = game_object().name == "Drop";
    const engine::Quat facing = engine::look_rotation(stop.forward(), stop.up()) *
                                engine::euler(0.0f, drop_named ? -90.0f : 90.0f, 0.0f);
    // The pose goes to the vehicle root, not to the collider that touched the trigger, so the
    // whole vehicle moves as one.
    root.transform().set_position_and_rotation(stop.position(), facing);

    held_.reset(rb);
    if (rb) {
        // The callback runs seconds later, so it holds a Ref and does nothing if the body has been
        // destroyed by then.
        engine::Ref<engine::Rigidbody> release(rb);
        InvokeExtention::Invoke(
            *this,
            [release] {
                if (engine::Rigidbody* b = release.get()) b->is_kinematic = false;
            },
            drop_named ? 4.5f : 3.8f);
    }
    Reached();
}

void PickDropTrigger::on_trigger_exit(engine::Collider& other) {
    if (!other.game_object().compare_tag("Park")) return;
    if (Gameplay_Script_Handler* gp = level_controller()) gp->UpdateParking(false, 0.0f);
}

// Parking is decided first and returns early: no vehicle lookup, sound or weather change happens
// there, and type is ignored.
void PickDropTrigger::Reached() {
    Gameplay_Script_Handler* gp = level_controller();
    const LevelHandler* level = gp ? gp->levelHandler.get() : nullptr;
    if (level && level->isParking) {
        if (once) return;
        once = true;
        start_routine(DelayedOff());
        return;
    }

    const bool ground = gp && gp->isGroundCar;
    engine::GameObject* vehicle = find_vehicle();
    Player.reset(vehicle);
    if (vehicle) {
        engine::log_line(vehicle->name);
        // Must come before the routines start, since they read DoorAnimator, and Driver has to be
        // in its seat before DropTriggerReached shows it.
        take_vehicle_parts(*vehicle, ground);
    } else {
        engine::log_line("PickDropTrigger " + game_object().path() +
                         ": no player vehicle found; the stop plays without door");
    }
    if (gp) gp->UpdateParking(false, 0.0f);
    enter = true;
    // The stop's own sound (a pick-up's and a drop-off's differ), if it has one.
    if (engine::AudioSource* sound = get_component<engine::AudioSource>()) sound->play();

    switch (type) {
        case Type::firstLevelCutScene:
            start_routine(Drop_firstlevel());
            break;
        case Type::Drop:
            if (gp) {
                if (engine::CameraRain* rain = gp->rain.get()) rain->set_enabled(false);
                set_active(gp->lightening, false);
            }
            start_routine(DropTriggerReached());
            break;
        case Type::PickUp: {
            // Weather per pick-up: rain and lightning each on half the time.
            const int rain_draw = engine().random().range(0, 4);
            // Both numbers are drawn even without a level controller, so a pick-up uses the same
            // count of random draws either way.
            const int lightning_draw = engine().random().range(0, 4);
            if (gp) {
                if (engine::CameraRain* rain = gp->rain.get())
                    rain->set_enabled(rain_draw % 2 == 0);
                set_active(gp->lightening, lightning_draw % 2 == 0);
            }
            start_routine(pickUpTriggerReached());
            break;
        }
        case Type::secondLevelCutScene:
        default:  // reported at creation: caught only
            break;
    }
}

// Ground levels look for a car controller, anything else for the helicopter by its registered
// name. With no level controller the helicopter search is the one that runs.
engine::GameObject* PickDropTrigger::find_vehicle() const {
    const Gameplay_Script_Handler* gp = level_controller();
    if (gp && gp->isGroundCar) {
        auto* car = engine().find_object_of_type<engine::CarController>();
        return car ? &car->game_object() : nullptr;
    }
    engine::Component* heli = missions::find_component_of_type(engine(), "HelicopterController");
    return heli ? &heli->game_object() : nullptr;
}

// Finds parts by position in the hierarchy, not by name: the door group is the first child of the
// vehicle's last child. Appending another child to the vehicle root therefore breaks the lookup.
// When the group is missing, DoorAnimator and Driver are left as they were.
void PickDropTrigger::take_vehicle_parts(engine::GameObject& vehicle, bool ground) {
    const std::size_t n = vehicle.children().size();
    engine::GameObject* last = n > 0 ? vehicle.child(n - 1) : nullptr;
    engine::GameObject* c = last ? last->child(0) : nullptr;
    if (!c) {
        engine::log_line("PickDropTrigger: vehicle " + vehicle.name +
                         " has no door group (first child of its last child)");
        return;
    }
    // A ground vehicle keeps its door animator one level deeper, on the group's first child; a
    // flown one has it on the group itself.
    engine::GameObject* door_holder = ground ? c->child(0) : c;
    if (door_holder) {
        if (auto* door = door_holder->get_component<engine::Animator>()) DoorAnimator.reset(door);
    }
    const Gameplay_Script_Handler* gp = level_controller();
    // Only chapter 0 moves the passenger figure, onto the group's second child. In other chapters
    // Driver stays where the scene placed it.
    if (gp && gp->chapterIndex == 0) {
        engine::GameObject* seat = c->child(1);
        engine::GameObject* driver = Driver.get();
        if (seat && driver) {
            driver->transform().set_position_and_rotation(seat->transform().position(),
                                                          seat->transform().rotation());
        } else if (!seat) {
            engine::log_line("PickDropTrigger: vehicle " + vehicle.name + " has no seat marker");
        }
    }
}

// May return null, so callers check it before hiding or showing the view. Without a level
// controller the ground camera is used.
engine::GameObject* PickDropTrigger::camera() const {
    const Gameplay_Script_Handler* gp = level_controller();
    if (!gp) return GroundCamera.get();
    return gp->isGroundCar ? GroundCamera.get() : gp->flyingCamera.get();
}

// Runs 0.8 s under the fade and 3.0 s with the door open, 3.8 s in all, the same length as the
// hold of a stop not named "Drop".
engine::Routine PickDropTrigger::pickUpTriggerReached() {
    engine::log_line("PickUpTriggerEntered;");
    engine::Vec3 door_position(0.0f);
    engine::Quat door_rotation = engine::identity_rotation();
    if (engine::Animator* door = DoorAnimator.get()) {
        // The door's pose is saved before the animation touches it and written back after closing,
        // so the door ends exactly where it began.
        door_position = door->transform().position();
        door_rotation = door->transform().rotation();
    }
    if (Gameplay_Script_Handler* gp = level_controller()) gp->hide_all_game_play_buttons();
    set_active(Cutscene, true);
    if (engine::GameObject* cam = camera()) cam->set_active(false);
    co_await engine::wait_seconds(0.8f);

    if (Gameplay_Script_Handler* gp = level_controller()) set_active(gp->fade_Image, false);
    if (engine::Animator* door = DoorAnimator.get()) {
        door->set_enabled(true);
        door->set_bool("Open", true);
    }
    co_await engine::wait_seconds(3.0f);

    if (engine::Animator* door = DoorAnimator.get()) {
        door->set_bool("Open", false);
        door->transform().set_position_and_rotation(door_position, door_rotation);
    }
    if (engine::GameObject* cam = camera()) cam->set_active(true);
    set_active(Cutscene, false);
    if (Gameplay_Script_Handler* gp = level_controller()) gp->show_all_game_play_buttons();
    // The next stop appears only now, so it cannot be reached while the cutscene is still running.
    set_active(DropTarget, true);
    // The mission goes on, so the vehicle must not stay frozen: a stop named
    // "Drop" holds it 4.5 s, longer than this cutscene, and its release would
    // die with the stop.
    if (engine::Rigidbody* body = held_.get(); body && body->is_kinematic) {
        body->is_kinematic = false;
        engine::log_line("PickDropTrigger " + game_object().path() +
                         ": vehicle released as the pick-up ends");
    }
    // Comes last because the routine, the pending release and held_ all belong to this stop.
    engine().destroy(game_object());
}

// The door opens in the gameplay view for 1.5 s before the cutscene takes over for 2.0 s; with the
// first 0.8 s that makes 4.3 s before level_end.
engine::Routine PickDropTrigger::DropTriggerReached() {
    engine::log_line("DropTriggerEntered;");
    set_active(Driver, true);
    co_await engine::wait_seconds(0.8f);

    if (Gameplay_Script_Handler* gp = level_controller()) set_active(gp->fade_Image, false);
    if (engine::Animator* door = DoorAnimator.get()) door->set_bool("Open", true);
    co_await engine::wait_seconds(1.5f);

    if (Gameplay_Script_Handler* gp = level_controller()) gp->hide_all_game_play_buttons();
    set_active(Cutscene, true);
    if (engine::GameObject* cam = camera()) cam->set_active(false);
    co_await engine::wait_seconds(2.0f);

    if (engine::GameObject* cam = camera()) cam->set_active(true);
    set_active(Cutscene, false);
    if (Gameplay_Script_Handler* gp = level_controller()) gp->show_all_game_play_buttons();
    co_await level_end();
}

engine::Routine PickDropTrigger::Drop_firstlevel() {
    co_await engine::wait_seconds(0.4f);
    if (Gameplay_Script_Handler* gp = level_controller()) {
        gp->hide_all_game_play_buttons();
        set_active(gp->fade_Image, false);
        gp->show_all_game_play_buttons();
    }
    co_await level_end();
}

// Shared ending for drop-offs. Free roam shows the loading notice and an ad, waits 3 s of real
// time, which a changed time scale does not stretch, and reloads the gameplay scene. Without a
// level controller the stop is simply destroyed.
engine::Routine PickDropTrigger::level_end() {
    Gameplay_Script_Handler* gp = level_controller();
    if (gp && gp->chapterIndex == kFreeRoamChapter) {
        set_active(gp->_AdsAreLoading, true);
        AdsUtility::showAd(PlaceholderName::Gameplay);
        co_await engine::wait_realtime(3.0f);
        engine().load_scene(kGameplaySceneIndex);
    } else if (gp) {
        gp->level_complete_dailoug();
    }
    engine().destroy(game_object());
}

// Parking's own ending: it waits in real time and finally deactivates the stop, where level_end
// destroys it.
engine::Routine PickDropTrigger::DelayedOff() {
    if (Gameplay_Script_Handler* gp = level_controller()) gp->hide_all_game_play_buttons();
    co_await engine::wait_realtime(2.0f);

    Gameplay_Script_Handler* gp = level_controller();
    if (gp && gp->chapterIndex == kFreeRoamChapter) {
        set_active(gp->_AdsAreLoading, true);
        AdsUtility::showAd(PlaceholderName::Gameplay);
        co_await engine::wait_realtime(3.0f);
        engine().load_scene(kGameplaySceneIndex);
    } else if (gp) {
        gp->level_complete_dailoug();
    }
    // The controller is looked up afresh because the free-roam branch has waited and asked for a
    // scene load since the last lookup.
    if ((gp = level_controller())) set_active(gp->fade_Image, false);
    game_object().set_active(false);
}

}  // namespace game
