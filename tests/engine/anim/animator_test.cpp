// Animator states and transitions, and LegacyAnimation clips.
#include <gtest/gtest.h>

#include <cmath>
#include <typeindex>
#include <utility>

#include "engine/anim/anim.hpp"
#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Animator;
using engine::AnimState;
using engine::AnimTrack;
using engine::AnimTransition;
using engine::LegacyAnimation;
using engine::Vec3;
using testing_support::EngineFixture;

// One time value with the progress each ease should give for it. The name becomes the suffix of
// the generated test name, so it must be unique and hold only letters, digits or underscores.
struct EaseCase {
    const char* name;
    float t;
    float linear;
    float smooth;
};

class Eases : public ::testing::TestWithParam<EaseCase> {};

// Both curves are checked against the same t. The parses are asserted rather than expected because
// e starts uninitialised, and a failed parse would leave nothing valid to pass to apply_ease.
TEST_P(Eases, MapTimeToProgress) {
    const EaseCase& c = GetParam();
    engine::TrackEase e;
    ASSERT_TRUE(engine::parse_ease("linear", e));
    EXPECT_FLOAT_EQ(engine::apply_ease(e, c.t), c.linear);
    ASSERT_TRUE(engine::parse_ease("smooth", e));
    EXPECT_FLOAT_EQ(engine::apply_ease(e, c.t), c.smooth);
}

// The smooth column follows 3t^2 - 2t^3: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. Only the
// Quarter case tells the two curves apart, since they agree at 0, 0.5 and 1. The last two cases
// pin the clamping of times outside 0 to 1.
INSTANTIATE_TEST_SUITE_P(Cases, Eases,
                         ::testing::Values(EaseCase{"Start", 0.0f, 0.0f, 0.0f},
                                           EaseCase{"Quarter", 0.25f, 0.25f, 0.15625f},
                                           EaseCase{"Half", 0.5f, 0.5f, 0.5f},
                                           EaseCase{"End", 1.0f, 1.0f, 1.0f},
                                           EaseCase{"ClampedBelow", -1.0f, 0.0f, 0.0f},
                                           EaseCase{"ClampedAbove", 3.0f, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ease names are case sensitive, and a refused name must leave the output untouched. Smooth is the
// starting value so that a stray write of Linear would show.
TEST(Eases, UnknownNamesAreRefused) {
    engine::TrackEase e = engine::TrackEase::Smooth;
    EXPECT_FALSE(engine::parse_ease("Linear", e));
    EXPECT_FALSE(engine::parse_ease("", e));
    EXPECT_EQ(e, engine::TrackEase::Smooth);
}

// Degrees. It stays below 180, so door_yaw reads it back without folding it to a negative angle.
constexpr float kOpenYaw = 70.0f;
constexpr float kSwing = 0.5f;  // seconds

// With from_current set, the turn starts at the angle the door has when the state is entered, not
// at a fixed pose. The ease is linear so that half the time gives half the angle, which the
// midpoint checks rely on.
AnimTrack door_track(float yaw) {
    AnimTrack t;
    t.target = "Door";
    t.turn = true;
    t.to_rotation = Vec3(0.0f, yaw, 0.0f);
    t.from_current = true;
    t.duration = kSwing;
    t.ease = "linear";
    return t;
}

// A car with a door child and the door animator on the car.
struct DoorRig {
    engine::GameObject* car;
    engine::GameObject* door;
    Animator* anim;
};

// The car is inactive while the states are filled in, so the Animator is first enabled with a
// complete set and enters its first state at once. The returned pointers refer to objects in the
// fixture's engine, so a rig must not be used after f is gone.
DoorRig make_door(EngineFixture& f) {
    auto& car = f.eng.create_object("Car");
    auto& door = f.eng.create_object("Door");
    door.transform().set_parent(&car.transform(), false);
    car.set_active(false);
    auto& a = car.add_component<Animator>();
    // No default_state is set, so the machine starts in the first entry. The order matters for
    // that, and also because the check cases address these states by index.
    a.states = {AnimState{"Closed", {door_track(0.0f)}, false, ""},
                AnimState{"Open", {door_track(kOpenYaw)}, false, ""}};
    // The fields are from, trigger, bool, value and to. Both transitions test the same bool for
    // opposite values, so after either one is taken the other cannot fire until the bool changes,
    // and the door does not flip back and forth.
    a.transitions = {AnimTransition{"Closed", "", "Open", true, "Open"},
                     AnimTransition{"Open", "", "Open", false, "Closed"}};
    car.set_active(true);
    return {&car, &door, &a};
}

// Folds angles above 180 into the negative range. A closed door that reads 359.9995 through
// rounding becomes -0.0005, so comparisons near zero still hold.
float door_yaw(const DoorRig& r) {
    float y = r.door->transform().local_euler_angles().y;
    return y > 180.0f ? y - 360.0f : y;
}

// Fifty frames of 0.01 s make one full swing of 70 degrees, or 1.4 degrees a frame. The 1.5 degree
// tolerance at the midpoints therefore allows for being one frame early or late.
TEST(Animator, OpenBoolSwingsTheDoorOpenOverItsTimeAndBack) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    f.step(5);
    EXPECT_EQ(r.anim->current_state(), "Closed");
    EXPECT_NEAR(door_yaw(r), 0.0f, 1e-3f);

    r.anim->set_bool("Open", true);
    EXPECT_TRUE(r.anim->get_bool("Open"));
    f.step(25);  // half the swing (the transition is taken in the first frame)
    EXPECT_EQ(r.anim->current_state(), "Open");
    EXPECT_NEAR(door_yaw(r), kOpenYaw * 0.5f, 1.5f);
    // 25 + 30 frames are 0.55 s, just past the 0.5 s swing, so the track has reached its end.
    f.step(30);
    EXPECT_NEAR(door_yaw(r), kOpenYaw, 1e-2f);
    EXPECT_TRUE(r.anim->state_finished());
    f.step(100);  // holds open while the bool stays true
    EXPECT_EQ(r.anim->current_state(), "Open");
    EXPECT_NEAR(door_yaw(r), kOpenYaw, 1e-2f);

    r.anim->set_bool("Open", false);
    f.step(25);
    EXPECT_EQ(r.anim->current_state(), "Closed");
    EXPECT_NEAR(door_yaw(r), kOpenYaw * 0.5f, 1.5f);
    f.step(30);
    EXPECT_NEAR(door_yaw(r), 0.0f, 1e-2f);
}

// Once a track without looping has ended, the Animator stops writing to the transform, so other
// code can pose the door while the state is still current.
TEST(Animator, AFinishedStateLeavesItsTargetsToOthers) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    r.anim->set_bool("Open", true);
    f.step(60);
    ASSERT_TRUE(r.anim->state_finished());
    // Taken after the state has finished, so a later write would show as a new revision even if it
    // set the same angle again.
    const auto revision = r.door->transform().revision();
    f.step(5);
    EXPECT_EQ(r.door->transform().revision(), revision);  // not rewritten every frame
    r.door->transform().set_local_euler_angles(Vec3(0, 10, 0));
    f.step(5);
    EXPECT_NEAR(door_yaw(r), 10.0f, 1e-3f);
}

TEST(Animator, RunsOnScaledTimeAndNotWhileDisabled) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    f.eng.set_time_scale(0.5f);
    r.anim->set_bool("Open", true);
    f.step(50);  // 0.25 s of scaled time: half way
    EXPECT_NEAR(door_yaw(r), kOpenYaw * 0.5f, 1.5f);

    r.anim->set_enabled(false);
    // Read after disabling and compared exactly, because no write at all is expected. If the
    // animator still ran, the 100 frames would be 0.5 s of scaled time, enough to finish the
    // swing.
    const float held = door_yaw(r);
    f.step(100);
    EXPECT_FLOAT_EQ(door_yaw(r), held);
}

TEST(Animator, ClosingMidSwingStartsFromWhereTheDoorIs) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    r.anim->set_bool("Open", true);
    f.step(26);
    const float part = door_yaw(r);
    // Guards the checks below: if the door had hardly moved, they would not tell a smooth close
    // from a jump.
    ASSERT_GT(part, 10.0f);
    r.anim->set_bool("Open", false);
    f.step(1);
    // No jump back to fully open: the close starts from the part-open pose.
    EXPECT_LE(door_yaw(r), part + 1e-3f);
    // The door is at roughly 36 degrees, and closing from there takes the whole 0.5 s again, so
    // one frame moves it about 0.7 degrees. A drop of 3 or more would mean that it snapped.
    EXPECT_GT(door_yaw(r), part - 3.0f);
}

// A helicopter: a landed pose, a take-off climb that runs into the flying pose,
// and a landing.
struct HeliRig {
    engine::GameObject* heli;
    engine::GameObject* body;
    Animator* anim;
};

// Unlike door_track, this leaves from_current unset, so the climb starts from the given height
// wherever the body was before.
AnimTrack lift(float from_y, float to_y, float seconds) {
    AnimTrack t;
    t.target = "Body";
    t.move = true;
    t.from_position = Vec3(0, from_y, 0);
    t.to_position = Vec3(0, to_y, 0);
    t.duration = seconds;
    t.ease = "smooth";
    return t;
}

HeliRig make_heli(EngineFixture& f) {
    auto& heli = f.eng.create_object("Heli");
    auto& body = f.eng.create_object("Body");
    body.transform().set_parent(&heli.transform(), false);
    heli.set_active(false);
    auto& a = heli.add_component<Animator>();
    // Needed because Landed is not the first state; without it the machine would start in
    // TakingOff.
    a.default_state = "Landed";
    // The fields are name, tracks, loop and next. TakingOff ends at height 2, where Flying begins,
    // so running on from one to the other shows no jump. Landed has a zero duration and simply
    // puts the body at height 0.
    a.states = {AnimState{"TakingOff", {lift(0, 2, 1)}, false, "Flying"},
                AnimState{"Flying", {lift(2, 2.5f, 1)}, true, ""},
                AnimState{"Landed", {lift(0, 0, 0)}, false, ""},
                AnimState{"Settling", {lift(2, 0, 1)}, false, "Landed"}};
    // The second transition has an empty from, so it is not tied to one state. That is how Landing
    // is taken out of Flying, which no transition names.
    a.transitions = {AnimTransition{"Landed", "TakeOff", "", true, "TakingOff"},
                     AnimTransition{"", "Landing", "", true, "Settling"}};
    heli.set_active(true);
    return {&heli, &body, &a};
}

// Follows one flight from Landed through TakingOff, Flying and Settling back to Landed. Triggers
// start the first and last moves, while the states' next fields do the rest.
TEST(Animator, EachTriggerMovesTheMachineOnce) {
    EngineFixture f;
    f.dt = 0.01;
    HeliRig r = make_heli(f);
    f.step(2);
    EXPECT_EQ(r.anim->current_state(), "Landed");

    r.anim->set_trigger("TakeOff");
    f.step(1);
    EXPECT_EQ(r.anim->current_state(), "TakingOff");
    EXPECT_FALSE(r.anim->trigger_set("TakeOff"));  // consumed
    // 61 frames are about 0.61 s of a 1 s climb, so the state must still be TakingOff. Had the
    // trigger fired again, the state time would have gone back towards zero.
    f.step(60);
    EXPECT_EQ(r.anim->current_state(), "TakingOff");
    EXPECT_GT(r.anim->state_time(), 0.55f);  // not restarted
    // This brings the total to 111 frames, or 1.11 s, past the end of the climb.
    f.step(50);
    EXPECT_EQ(r.anim->current_state(), "Flying");  // ran on into the next state
    EXPECT_GE(r.body->transform().local_position().y, 2.0f - 1e-3f);

    // No transition from Flying takes TakeOff: it waits, and the state goes on.
    r.anim->set_trigger("TakeOff");
    f.step(10);
    EXPECT_EQ(r.anim->current_state(), "Flying");
    EXPECT_TRUE(r.anim->trigger_set("TakeOff"));
    // The pending trigger has to be cleared here. Otherwise it would fire as soon as Settling runs
    // on into Landed, and the checks for a resting helicopter would fail.
    r.anim->reset_trigger("TakeOff");

    r.anim->set_trigger("Landing");
    f.step(1);
    EXPECT_EQ(r.anim->current_state(), "Settling");
    f.step(110);
    EXPECT_EQ(r.anim->current_state(), "Landed");
    EXPECT_NEAR(r.body->transform().local_position().y, 0.0f, 1e-4f);
    f.step(20);
    EXPECT_EQ(r.anim->current_state(), "Landed");  // Landing was used up
}

// play changes the state but keeps pending triggers. TakeOff has no transition out of Flying, so
// it waits, and the first frame in Landed takes it. No frame time is set because only the states
// matter here, not how far they have run.
TEST(Animator, PendingTriggerFiresWhenItsTransitionBecomesPossible) {
    EngineFixture f;
    HeliRig r = make_heli(f);
    r.anim->play("Flying");
    r.anim->set_trigger("TakeOff");
    f.step(3);
    EXPECT_EQ(r.anim->current_state(), "Flying");
    r.anim->play("Landed");
    f.step(1);
    EXPECT_EQ(r.anim->current_state(), "TakingOff");
}

TEST(Animator, PlayWithEmptyNameGoesToTheDefaultState) {
    EngineFixture f;
    f.dt = 0.01;
    HeliRig r = make_heli(f);
    r.anim->play("Settling");
    f.step(20);
    EXPECT_EQ(r.anim->current_state(), "Settling");
    r.anim->play("");
    // play takes effect immediately, so the state and its zeroed time are checked without stepping
    // a frame. Landed is not the first state, which shows that the empty name follows
    // default_state and not the list order.
    EXPECT_EQ(r.anim->current_state(), "Landed");
    EXPECT_FLOAT_EQ(r.anim->state_time(), 0.0f);
    EXPECT_TRUE(r.anim->is_playing());
}

TEST(Animator, StopFreezesAndIgnoresParametersUntilPlayed) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    r.anim->stop();
    // The value is stored even though the stopped machine does not act on it, which is what lets
    // the door open after play below.
    r.anim->set_bool("Open", true);
    f.step(100);
    EXPECT_FALSE(r.anim->is_playing());
    EXPECT_EQ(r.anim->current_state(), "Closed");
    EXPECT_NEAR(door_yaw(r), 0.0f, 1e-3f);
    // Enters Closed again, from where the stored bool leads to Open. 60 frames are 0.6 s, enough
    // for the 0.5 s swing even with a frame spent on the transition.
    r.anim->play("");
    f.step(60);
    EXPECT_EQ(r.anim->current_state(), "Open");
    EXPECT_NEAR(door_yaw(r), kOpenYaw, 1e-2f);
}

// Enabling enters the start state without waiting for a frame, and parameters set while disabled
// survive it. The door is therefore Closed right after enabling and moves to Open on later frames.
TEST(Animator, ReEnablingEntersTheDefaultStateAndKeepsParameters) {
    EngineFixture f;
    f.dt = 0.01;
    DoorRig r = make_door(f);
    r.anim->set_enabled(false);
    r.anim->set_bool("Open", true);
    r.anim->set_enabled(true);
    EXPECT_EQ(r.anim->current_state(), "Closed");
    f.step(60);
    EXPECT_EQ(r.anim->current_state(), "Open");
}

TEST(Animator, UnknownStateOrChildIsLoggedWithItsPlace) {
    EngineFixture f;
    engine::LogCapture log;
    DoorRig r = make_door(f);
    // A failed play leaves the current state alone, so a mistyped name does not stop the machine.
    r.anim->play("Ajar");
    EXPECT_TRUE(log.contains("Animator on 'Car': no state 'Ajar'"));
    EXPECT_EQ(r.anim->current_state(), "Closed");

    // The path is changed after the rig was enabled, and the message appears before any frame
    // runs, so play looks up the children again when it enters a state.
    r.anim->states[1].tracks[0].target = "Hinge/Door";
    r.anim->play("Open");
    EXPECT_TRUE(log.contains("state 'Open': no child 'Hinge/Door'"));
    f.step(10);  // the track without a target does nothing and nothing breaks
    EXPECT_NEAR(door_yaw(r), 0.0f, 1e-3f);
}

TEST(Animator, StatesAuthoredAfterEnablingStartOnTheNextFrame) {
    EngineFixture f;
    engine::LogCapture log;
    auto& car = f.eng.create_object("Car");
    auto& door = f.eng.create_object("Door");
    door.transform().set_parent(&car.transform(), false);
    auto& a = car.add_component<Animator>();  // enabled at once, with no states yet
    EXPECT_FALSE(a.is_playing());
    a.states = {AnimState{"Closed", {door_track(0.0f)}, false, ""}};
    a.default_state = "Shut";  // broken: logged once, not every frame
    f.step(10);
    EXPECT_FALSE(a.is_playing());
    std::size_t reports = 0;
    // Counts the matching lines, since contains could not tell one report from one per frame over
    // the ten steps.
    for (const std::string& line : log.lines())
        reports += line.find("no state 'Shut'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 2u);  // the check and the failed play, each once
    a.default_state = "";
    a.play("");
    EXPECT_EQ(a.current_state(), "Closed");

    auto& other = f.eng.create_object("Van");
    auto& b = other.add_component<Animator>();
    // A state without tracks is valid and counts as playing. With no default_state and no call to
    // play, the first frame picks it up.
    b.states = {AnimState{"Idle", {}, false, ""}};
    f.step(1);
    EXPECT_TRUE(b.is_playing());
    EXPECT_EQ(b.current_state(), "Idle");
}

// Each case damages a valid door rig in one place and gives the whole message that check must
// return. spoil is a plain function pointer, so the lambdas passed for it cannot capture anything.
struct CheckCase {
    const char* name;
    void (*spoil)(Animator&);
    const char* expected;
};

class AnimatorCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AnimatorCheck, NamesTheBrokenField) {
    EngineFixture f;
    DoorRig r = make_door(f);
    // Shows that the rig is valid beforehand, so the message below can only come from the spoiled
    // field.
    EXPECT_EQ(r.anim->check(), "");
    GetParam().spoil(*r.anim);
    EXPECT_EQ(r.anim->check(), GetParam().expected);
}

// Indices in the messages count from zero. DuplicateName also leaves the transitions pointing at a
// missing state Open, yet the duplicate is what must be reported, so states have to be checked
// before transitions. BothConditions only adds a trigger, because transitions[0] already has a
// bool.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorCheck,
    ::testing::Values(
        CheckCase{"BadEase", [](Animator& a) { a.states[1].tracks[0].ease = "bounce"; },
                  "states[1].tracks[0].ease: unknown ease 'bounce' (linear or smooth)"},
        CheckCase{"NegativeDuration", [](Animator& a) { a.states[0].tracks[0].duration = -1; },
                  "states[0].tracks[0].duration: must be a number of seconds >= 0"},
        CheckCase{"TrackDoesNothing", [](Animator& a) { a.states[0].tracks[0].turn = false; },
                  "states[0].tracks[0]: neither move nor turn is set, so the track does "
                  "nothing"},
        CheckCase{"DuplicateName", [](Animator& a) { a.states[1].name = "Closed"; },
                  "states[1].name: 'Closed' is used twice"},
        CheckCase{"UnknownNext", [](Animator& a) { a.states[0].next = "Gone"; },
                  "states[0].next: no state 'Gone'"},
        CheckCase{"UnknownDefault", [](Animator& a) { a.default_state = "Gone"; },
                  "default_state: no state 'Gone'"},
        CheckCase{"BothConditions", [](Animator& a) { a.transitions[0].trigger = "Go"; },
                  "transitions[0]: set exactly one of trigger and bool"},
        CheckCase{"UnknownTarget", [](Animator& a) { a.transitions[1].to = "Shut"; },
                  "transitions[1].to: no state 'Shut'"},
        CheckCase{"UnknownFrom", [](Animator& a) { a.transitions[1].from = "Ajar"; },
                  "transitions[1].from: no state 'Ajar'"},
        CheckCase{"NegativeSpeed", [](Animator& a) { a.speed = -2; },
                  "speed: must be a number >= 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the same door machine as make_door, but from text, then runs it to show that the fields
// that were read really drive the door.
TEST(Animator, ReadsItsStatesFromSceneJson) {
    EngineFixture f;
    f.dt = 0.01;
    auto& car = f.eng.create_object("Car");
    auto& door = f.eng.create_object("Door");
    door.transform().set_parent(&car.transform(), false);
    // Kept inactive until the fields are read, so that enabling finds the states in place.
    car.set_active(false);
    auto& a = car.add_component<Animator>();
    const auto data = nlohmann::json::parse(R"({
      "default_state": "Closed",
      "states": [
        { "name": "Closed", "tracks": [ { "target": "Door", "turn": true,
            "to_rotation": [0, 0, 0], "from_current": true, "duration": 0.5 } ] },
        { "name": "Open", "tracks": [ { "target": "Door", "turn": true,
            "to_rotation": [0, 70, 0], "from_current": true, "duration": 0.5 } ] } ],
      "transitions": [
        { "from": "Closed", "bool": "Open", "value": true, "to": "Open" },
        { "from": "Open", "bool": "Open", "value": false, "to": "Closed" } ] })");
    std::string error;
    // The callback is there to turn a JSON value into an object pointer. This data holds no object
    // references, so one that refuses every value does not make the read fail.
    ASSERT_TRUE(engine::read_fields(
        a, data, [](const nlohmann::json&, engine::GameObject*&, std::string&) { return false; },
        error))
        << error;
    EXPECT_EQ(a.check(), "");
    car.set_active(true);
    a.set_bool("Open", true);
    f.step(60);
    EXPECT_NEAR(door.transform().local_euler_angles().y, 70.0f, 1e-2f);

    // A track field of the wrong type is refused with its path.
    const auto bad =
        nlohmann::json::parse(R"({ "states": [ { "tracks": [ { "duration": "x" } ] } ] })");
    EXPECT_FALSE(engine::read_fields(
        a, bad, [](const nlohmann::json&, engine::GameObject*&, std::string&) { return false; },
        error));
    EXPECT_NE(error.find("duration"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------

struct Pedestrian {
    engine::GameObject* root;
    engine::GameObject* figure;
    LegacyAnimation* anim;
};

// The root stays active here, so the component is enabled before it has clips and nothing starts
// on its own. Tests start a clip by calling play, or switch the root off and on.
Pedestrian make_pedestrian(EngineFixture& f) {
    auto& root = f.eng.create_object("Ped");
    auto& figure = f.eng.create_object("Figure");
    figure.transform().set_parent(&root.transform(), false);
    // The start height of the fall: with from_current set, the body sinks from 0.9 to the track's
    // 0.15.
    figure.transform().set_local_position(Vec3(0, 0.9f, 0));
    auto& a = root.add_component<LegacyAnimation>();
    AnimTrack fall;
    fall.target = "Figure";
    fall.turn = true;
    fall.from_current = true;
    fall.to_rotation = Vec3(90, 0, 0);  // face down on the ground
    fall.move = true;
    fall.to_position = Vec3(0, 0.15f, 0);
    fall.duration = 0.8f;
    // The copy keeps the target, the turn from the current pose and the 0.8 s duration. Switching
    // move off leaves the walk as a pure 5 degree roll that does not lower the figure.
    AnimTrack walk = fall;
    walk.move = false;
    walk.to_rotation = Vec3(0, 0, 5);
    a.clips = {{"walk", {walk}, true}, {"death", {fall}, false}};
    // The clip that play starts when it is called without a name.
    a.clip = "walk";
    return {&root, &figure, &a};
}

TEST(LegacyAnimation, DeathEndsLyingDown) {
    EngineFixture f;
    Pedestrian p = make_pedestrian(f);
    EXPECT_FALSE(p.anim->is_playing());
    p.anim->play("death");
    EXPECT_TRUE(p.anim->is_playing());
    EXPECT_TRUE(p.anim->is_playing("death"));
    // Half of the 0.8 s fall, where both eases give 0.5 and the pitch is about 45 degrees. The
    // wide band below leaves room for frame timing.
    f.run_for(0.4);
    EXPECT_TRUE(p.anim->is_playing());
    const Vec3 mid = p.figure->transform().local_euler_angles();
    EXPECT_GT(mid.x, 20.0f);
    EXPECT_LT(mid.x, 70.0f);
    f.run_for(0.5);
    EXPECT_FALSE(p.anim->is_playing());
    // Lying: the figure's up now points along the ground, its forward down.
    const auto& t = p.figure->transform();
    EXPECT_NEAR(t.up().y, 0.0f, 1e-3f);
    EXPECT_NEAR(t.forward().y, -1.0f, 1e-3f);
    EXPECT_NEAR(t.local_position().y, 0.15f, 1e-4f);
    f.step(30);  // and stays there
    EXPECT_NEAR(t.forward().y, -1.0f, 1e-3f);
}

TEST(LegacyAnimation, LoopingClipKeepsPlayingUntilStopped) {
    EngineFixture f;
    Pedestrian p = make_pedestrian(f);
    p.anim->play();
    // Almost four passes of the 0.8 s clip, so a clip that did not loop would have ended long
    // before.
    f.run_for(3.0);
    EXPECT_TRUE(p.anim->is_playing("walk"));
    p.anim->stop();
    EXPECT_FALSE(p.anim->is_playing());
}

TEST(LegacyAnimation, PlaysAutomaticallyWhenEnabledIfAsked) {
    EngineFixture f;
    Pedestrian p = make_pedestrian(f);
    p.root->set_active(false);
    // Set while the root is inactive, because the flag acts at the moment of enabling. The clip is
    // playing straight after that, before any frame.
    p.anim->play_automatically = true;
    p.root->set_active(true);
    EXPECT_TRUE(p.anim->is_playing("walk"));
}

TEST(LegacyAnimation, UnknownClipIsLoggedAndChangesNothing) {
    EngineFixture f;
    engine::LogCapture log;
    Pedestrian p = make_pedestrian(f);
    p.anim->play("dance");
    EXPECT_TRUE(log.contains("LegacyAnimation on 'Ped': no clip 'dance'"));
    EXPECT_FALSE(p.anim->is_playing());
    // Renames the death clip so that both share one name; the report names the second of the two.
    p.anim->clips[1].name = "walk";
    EXPECT_EQ(p.anim->check(), "clips[1].name: 'walk' is used twice");
}

TEST(AnimRegistry, RegistersEveryTypeWithItsOperations) {
    EngineFixture f;
    engine::register_anim_components(f.eng.registry());
    const std::pair<const char*, std::type_index> expected[] = {
        {"Animator", typeid(Animator)},
        {"LegacyAnimation", typeid(LegacyAnimation)},
        {"ParticleEffect", typeid(engine::ParticleEffect)},
        {"PathMover", typeid(engine::PathMover)},
        {"Minimap", typeid(engine::Minimap)},
        {"CameraRain", typeid(engine::CameraRain)},
        {"CameraShake", typeid(engine::CameraShake)}};
    for (const auto& [name, type] : expected) {
        const engine::ComponentType* t = f.eng.registry().find(name);
        ASSERT_NE(t, nullptr) << name;
        auto made = t->make();
        // typeid on the dereferenced pointer gives the class of the object actually made, so a
        // name registered with the wrong type is caught even through a base pointer.
        EXPECT_EQ(std::type_index(typeid(*made)), type) << name;
    }
    HeliRig r = make_heli(f);
    EXPECT_EQ(r.anim->type_name(), "Animator");
    const engine::Operation* op = f.eng.registry().find("Animator")->find_operation("SetTrigger");
    ASSERT_NE(op, nullptr);
    // Calls the operation by name with its argument, as a stand-alone value instead of a typed
    // method call. No frame runs before the check, since in Landed the next one would consume
    // TakeOff.
    op->call(*r.anim, std::string("TakeOff"));
    EXPECT_TRUE(r.anim->trigger_set("TakeOff"));
    const engine::Operation* play =
        f.eng.registry().find("LegacyAnimation")->find_operation("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->arg, engine::ArgKind::String);
}

}  // namespace
