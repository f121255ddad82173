// The car controller: control flag, a scripted drive on a straight road and
// through a right-angle turn, braking, reverse, pedals, sound, presets.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/log.hpp"
#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using engine::CarController;
using engine::Vec3;
using vehicle_test::CarFixture;

// Drives a simulated car with scripted input and checks where it ends up and what the controller
// reports. Each test builds its own CarFixture, so no car or world carries over from one to the
// next. The exception is the static driving preset, which the preset test sets before building a
// car and puts back afterwards. A typical test sets axes or pedals, runs the engine for some
// frames or seconds, then reads position, heading and speed. Limits are mostly bands, since the
// figures come out of a physics simulation.
TEST(CarControl, ThrottleIsIgnoredWhileTheCarCannotBeControlled) {
    CarFixture fx;
    fx.controller->can_control = false;
    const Vec3 start = fx.position();
    // Pedal and axes both ask for full throttle, so the flag has to block the two sources alike.
    fx.controller->pedal_throttle = 1.0f;
    fx.drive(1.0f, 1.0f, 3.0);
    EXPECT_LT(glm::length(fx.position() - start), 0.05f);
    EXPECT_LT(fx.controller->speed_kmh(), 0.5f);
    // Without control the brake is held fully on and the wheels stay straight, although full
    // steering is being asked for.
    EXPECT_FLOAT_EQ(fx.controller->brake(), 1.0f);
    EXPECT_FLOAT_EQ(fx.controller->steer_angle(), 0.0f);
    // Given control, the same input moves it.
    fx.controller->can_control = true;
    // No input is set again here: the pedal is still at 1 from before, so the flag alone makes the
    // difference.
    fx.run_for(2.0);
    EXPECT_GT(glm::length(fx.position() - start), 2.0f);
}

TEST(CarControl, LosingControlAtSpeedBrakesToRest) {
    CarFixture fx;
    // Asserted, because a car that failed to get up to speed would pass the check for rest below
    // without having braked.
    ASSERT_TRUE(fx.reach(40.0f));
    fx.controller->can_control = false;
    fx.run_for(4.0);
    EXPECT_LT(fx.controller->speed_kmh(), 0.5f);
}

TEST(CarDrive, StraightRoadReachesCruisingSpeedAndStaysInLane) {
    CarFixture fx;
    EXPECT_EQ(fx.controller->wheels_on_ground(), 4);
    EXPECT_NEAR(fx.position().y, 0.65f, 0.1f);  // resting on its springs
    fx.drive(1.0f, 0.0f, 12.0);
    const float kmh = fx.controller->speed_kmh();
    RecordProperty("top_speed_kmh", std::to_string(kmh));
    EXPECT_GE(kmh, 60.0f);
    EXPECT_LE(kmh, 92.0f);
    // 150 m in 12 s is an average of 12.5 m/s, or 45 km/h, so the car must pick up speed early and
    // not just touch 60 km/h at the end.
    EXPECT_GT(fx.position().z, 150.0f);
    EXPECT_NEAR(fx.position().x, 0.0f, 0.5f);
    EXPECT_GT(fx.upright(), 0.97f);
    EXPECT_EQ(fx.controller->wheels_on_ground(), 4);
}

TEST(CarDrive, StopsWithinACarLengthFromCitySpeed) {
    CarFixture fx;
    ASSERT_TRUE(fx.reach(30.0f));
    const float from = fx.position().z;
    fx.input.set_axis("Vertical", -1.0f);
    int frames = 0;
    // Ends as soon as forward motion is gone, so the distance holds no reversing. The frame cap
    // keeps a car that does not stop from hanging the test.
    while (fx.controller->forward_speed() > 0.05f && frames < 500) {
        fx.step();
        ++frames;
    }
    const float distance = fx.position().z - from;
    RecordProperty("stop_distance_m", std::to_string(distance));
    // 30 km/h is about 8.3 m/s. Stopping within 4.5 m takes a mean deceleration of roughly 7.7
    // m/s², while stopping within 1 m would take about 35.
    EXPECT_LT(distance, 4.5f);
    EXPECT_GT(distance, 1.0f);  // it did not stop dead: brakes, not a wall
    EXPECT_GT(fx.upright(), 0.95f);
    // Held on the brake, it does not creep into reverse at once.
    fx.input.set_axis("Vertical", 0.0f);
    fx.run_for(1.0);
    EXPECT_LT(fx.controller->speed_kmh(), 1.0f);
}

TEST(CarDrive, RightAngleTurnAtCitySpeed) {
    CarFixture fx;
    ASSERT_TRUE(fx.reach(25.0f, 0.6f));
    const Vec3 corner = fx.position();
    const float start_heading = fx.heading();
    fx.input.set_axis("Vertical", 0.3f);
    fx.input.set_axis("Horizontal", 1.0f);
    int frames = 0;
    // Right is a rising heading. The difference is taken without wrapping, which suits a turn that
    // starts near 0 and ends below 115 degrees. Running into the cap of 500 fails the check for
    // under 400 frames.
    while (fx.heading() - start_heading < 90.0f && frames < 500) {
        fx.step();
        ++frames;
    }
    EXPECT_LT(frames, 400) << "took too long to turn";
    // Two seconds with the steering released let the car straighten out, so `turned` includes the
    // overshoot past 90 degrees, of which less than 25 is allowed.
    fx.drive(0.4f, 0.0f, 2.0);
    const float turned = fx.heading() - start_heading;
    EXPECT_GT(turned, 85.0f);
    EXPECT_LT(turned, 115.0f);
    const Vec3 moved = fx.position() - corner;
    EXPECT_GT(moved.x, 5.0f);   // went off to the right
    EXPECT_LT(moved.z, 20.0f);  // within a street's width of the corner
    EXPECT_GT(fx.upright(), 0.95f);
    EXPECT_GT(fx.controller->forward_speed(), 2.0f);
}

// Records what a stop volume hears about the car.
class StopWatcher : public engine::Component {
public:
    int enters = 0, stays = 0, exits = 0;
    void on_trigger_enter(engine::Collider& other) override {
        // The comparison adds 1 for a collider whose own object is tagged "Park" and 0 for others,
        // so the road or other bodies do not disturb the count.
        enters += other.game_object().compare_tag("Park");
    }
    void on_trigger_stay(engine::Collider& other) override {
        stays += other.game_object().compare_tag("Park");
    }
    void on_trigger_exit(engine::Collider& other) override {
        exits += other.game_object().compare_tag("Park");
    }
};

// A keyboard player drives down the block and pulls up inside a stop.
TEST(CarDrive, StopsInsideAStopVolume) {
    CarFixture fx;
    // The tag goes on the child that carries the collider, since the watcher looks at the
    // collider's object and not at the car's root.
    fx.car->transform().find("Chassis")->game_object().tag = "Park";
    engine::GameObject& stop = fx.eng.create_object("Stop");
    stop.transform().set_position(Vec3(0.0f, 1.5f, 40.0f));
    auto& volume = stop.add_component<engine::BoxCollider>();
    volume.size = Vec3(4.0f, 3.0f, 8.0f);
    volume.is_trigger = true;
    auto& watcher = stop.add_component<StopWatcher>();

    ASSERT_TRUE(fx.reach(30.0f));
    fx.input.set_axis("Vertical", 0.0f);  // coast up to the stop
    // Brake 2.5 m before its middle (from 28 km/h the brakes need about 2 m).
    while (fx.position().z < 37.5f)
        fx.step();
    fx.input.set_axis("Vertical", -1.0f);
    // Stops just short of rest so that the brake can be released before it turns into reverse. The
    // cap bounds the wait.
    for (int i = 0; i < 200 && fx.controller->forward_speed() > 0.1f; ++i)
        fx.step();
    fx.input.set_axis("Vertical", 0.0f);  // stopped: off the brake (held, it would reverse)
    fx.run_for(1.0);
    EXPECT_LT(fx.controller->speed_kmh(), 0.5f);
    // The stop runs from z = 36 to 44. A 4.5 m car fits inside while its centre is within (8 -
    // 4.5) / 2 = 1.75 m of the middle.
    EXPECT_NEAR(fx.position().z, 40.0f, 1.75f);  // the car's 4.5 m fit within the 8 m stop
    // One enter and no exit mean the car went in once and neither rolled through nor bounced at
    // the edge.
    EXPECT_EQ(watcher.enters, 1);
    EXPECT_EQ(watcher.exits, 0);
    EXPECT_GT(watcher.stays, 100);
}

// Counts contacts that begin on its object and remembers the latest other party. The pointer is
// not owned, so it is good only while that object lives.
class HitCounter : public engine::Component {
public:
    int starts = 0;
    engine::GameObject* last = nullptr;
    void on_contact_start(const engine::Collision& c) override {
        ++starts;
        last = c.game_object;
    }
};

// Driving into a wall: the body's object hears the hit of its child collider.
TEST(CarDrive, HittingAWallIsAContactOnTheCarsRoot) {
    CarFixture fx;
    engine::GameObject& wall = fx.eng.create_object("Wall");
    wall.transform().set_position(Vec3(0.0f, 1.5f, 15.0f));
    wall.add_component<engine::BoxCollider>().size = Vec3(10.0f, 3.0f, 1.0f);
    // Added to the root although the collider sits on a child: the hit has to be passed up to the
    // object with the body.
    auto& hits = fx.car->add_component<HitCounter>();
    ASSERT_TRUE(fx.reach(20.0f));
    fx.drive(0.5f, 0.0f, 3.0);  // still on the throttle: it meets the wall
    EXPECT_GE(hits.starts, 1);
    EXPECT_EQ(hits.last, &wall);
    // The wall is 1 m thick, so its near face is at 15 - 0.5 = 14.5. The car's centre has to stay
    // on this side of it.
    EXPECT_LT(fx.position().z, 15.0f - 0.5f);  // stopped by the wall, not through it
    EXPECT_GT(fx.upright(), 0.9f);
}

TEST(CarDrive, ReverseIsSlowAndBackwards) {
    CarFixture fx;
    const float z0 = fx.position().z;
    fx.drive(-1.0f, 0.0f, 8.0);
    EXPECT_LT(fx.position().z, z0 - 5.0f);
    EXPECT_LT(fx.controller->forward_speed(), 0.0f);
    // The top speed backwards is capped well below the 60 km/h or more that the forward run must
    // reach.
    EXPECT_LE(fx.controller->speed_kmh(), 30.0f);
}

TEST(CarDrive, OnScreenPedalsDriveWithoutKeys) {
    CarFixture fx;
    // The pedals are fields of the controller and no axis is set, so this covers the path that
    // bypasses the input system.
    fx.controller->pedal_throttle = 1.0f;
    fx.controller->pedal_steer = -1.0f;
    fx.run_for(1.2);
    EXPECT_GT(fx.position().z, 1.5f);
    EXPECT_LT(fx.heading(), -10.0f);  // left
    EXPECT_LT(fx.controller->steer_angle(), -5.0f);
}

TEST(CarDrive, FrozenCarStaysAndDrivesOnAfterRelease) {
    CarFixture fx;
    // A kinematic body is not moved by forces, which is why the position can be compared exactly
    // after two seconds of throttle.
    fx.body->is_kinematic = true;
    const Vec3 start = fx.position();
    fx.drive(1.0f, 0.0f, 2.0);
    EXPECT_EQ(fx.position(), start);
    fx.body->is_kinematic = false;
    // The throttle is still held from the drive above. Releasing the body must be enough to get
    // the car going, with no rebuild.
    fx.run_for(2.0);
    EXPECT_GT(fx.position().z, start.z + 2.0f);
}

TEST(CarDrive, HandbrakeStopsTheRearWheels) {
    CarFixture fx;
    ASSERT_TRUE(fx.reach(30.0f));
    // The throttle comes off first, so the engine does not pull against the handbrake. The check
    // is on the car's speed, not on the wheels themselves.
    fx.input.set_axis("Vertical", 0.0f);
    fx.input.hold_key("space", true);
    fx.run_for(3.0);
    EXPECT_LT(fx.controller->speed_kmh(), 3.0f);
}

// Two cars, the same script: the arcade preset pulls harder.
TEST(CarPresets, ArcadeAcceleratesHarderThanSimulator) {
    auto speed_after = [](engine::DrivingPreset p) {
        // Set before the fixture is built so that the car has the preset from its first frame. It
        // is static, so it is put back before returning or it would leak into later tests.
        engine::CarSettings::driving_preset = p;
        CarFixture fx;
        fx.drive(1.0f, 0.0f, 3.0);
        engine::CarSettings::driving_preset = engine::DrivingPreset::Simulator;
        return fx.controller->speed_kmh();
    };
    const float sim = speed_after(engine::DrivingPreset::Simulator);
    const float arcade = speed_after(engine::DrivingPreset::Arcade);
    EXPECT_GT(arcade, sim * 1.1f);
    // Pins the number itself, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(engine::DrivingPreset::Simulator), 0);
}

// One tuning of the engine sound, copied into the controller by the test. The name becomes part of
// the test's name, so it must be unique and without spaces.
struct SoundRange {
    const char* name;
    float min_pitch, max_pitch, max_volume;
};
// GoogleTest finds this by the argument's namespace, so it has to stay beside SoundRange. Without
// it a failure would print the struct's raw bytes.
void PrintTo(const SoundRange& s, std::ostream* os) {
    *os << s.name;
}

class EngineSound : public ::testing::TestWithParam<SoundRange> {};

// Stands in for an audio output and keeps the last values sent. Both start at -1, outside the
// tested ranges, so an untouched sink cannot look like an idling engine.
struct SinkRecorder : engine::EngineSoundSink {
    float pitch = -1.0f, volume = -1.0f;
    int calls = 0;
    void set_engine_sound(float p, float v) override {
        pitch = p;
        volume = v;
        ++calls;
    }
};

TEST_P(EngineSound, PitchFollowsEngineSpeedWithinItsRange) {
    const SoundRange r = GetParam();
    CarFixture fx;
    SinkRecorder sink;
    fx.controller->engine_sound_sink = &sink;
    fx.controller->min_engine_pitch = r.min_pitch;
    fx.controller->max_engine_pitch = r.max_pitch;
    fx.controller->max_engine_volume = r.max_volume;
    fx.run_for(1.0);
    EXPECT_GT(sink.calls, 0);
    EXPECT_NEAR(sink.pitch, r.min_pitch, 1e-3f);  // idling
    // Kept for the comparison after the drive: idling must be audible, yet leave room to grow
    // louder under throttle.
    const float idle_volume = sink.volume;
    EXPECT_LT(idle_volume, r.max_volume);
    EXPECT_GT(idle_volume, 0.0f);
    fx.drive(1.0f, 0.0f, 6.0);
    // At speed the pitch must pass the middle of its range: 0.20 for "Quiet" (0.15 to 0.25) and
    // 1.25 for "Full" (0.75 to 1.75).
    EXPECT_GT(sink.pitch, r.min_pitch + 0.5f * (r.max_pitch - r.min_pitch));
    EXPECT_LE(sink.pitch, r.max_pitch + 1e-5f);
    EXPECT_GT(sink.volume, idle_volume);
    EXPECT_LE(sink.volume, r.max_volume + 1e-5f);
    // The getters must agree with what the sink was last given, so either may be used to read the
    // sound.
    EXPECT_FLOAT_EQ(fx.controller->engine_pitch(), sink.pitch);
    EXPECT_FLOAT_EQ(fx.controller->engine_volume(), sink.volume);
}

INSTANTIATE_TEST_SUITE_P(Ranges, EngineSound,
                         ::testing::Values(SoundRange{"Quiet", 0.15f, 0.25f, 0.15f},
                                           SoundRange{"Full", 0.75f, 1.75f, 0.85f}),
                         [](const auto& info) { return std::string(info.param.name); });

#if ROADWING_VEHICLE_AUDIO
TEST(EngineSoundSource, TheCarsAudioSourceFollowsPitchAndVolume) {
    CarFixture fx;
    auto& source = fx.car->add_component<engine::AudioSource>();
    // Here the controller writes to a real audio source instead of a sink. The source must end up
    // with the same pitch and volume as the getters report.
    fx.controller->engine_sound.reset(&source);
    fx.controller->min_engine_pitch = 0.75f;
    fx.controller->max_engine_pitch = 1.75f;
    fx.controller->max_engine_volume = 0.85f;
    fx.drive(1.0f, 0.0f, 4.0);
    EXPECT_GT(source.pitch, 0.75f);
    EXPECT_LE(source.pitch, 1.75f);
    EXPECT_FLOAT_EQ(source.pitch, fx.controller->engine_pitch());
    EXPECT_FLOAT_EQ(source.volume, fx.controller->engine_volume());
    EXPECT_LE(source.volume, 0.85f);
}
#endif

TEST(CarWheels, VisualWheelsFollowTheSimulatedOnes) {
    CarFixture fx;
    engine::GameObject& wheel = fx.eng.create_object("WheelFL");
    fx.controller->wheel_front_left.reset(&wheel);
    fx.step();
    const Vec3 p = wheel.transform().position();
    // The car faces +Z, so left is -X and the front axle lies ahead in +Z. These offsets hold only
    // while the car has not turned.
    EXPECT_NEAR(p.x, fx.position().x - fx.controller->half_track, 0.05f);
    EXPECT_NEAR(p.z, fx.position().z + fx.controller->front_axle, 0.05f);
    EXPECT_NEAR(p.y, fx.controller->wheel_radius, 0.05f);  // touching the road
}

TEST(CarTuning, ImpossibleValuesAreReportedOnceByPath) {
    // Declared before the fixture, so it is already listening when the car is built and still
    // there when the fixture is torn down.
    engine::LogCapture log;
    CarFixture fx;
    fx.controller->wheel_radius = 0.0f;
    fx.controller->set_enabled(false);  // drop the car built from the good values
    fx.controller->set_enabled(true);
    // Two seconds are many frames, which makes the count of one below meaningful: the failed build
    // must not be reported again on every step.
    fx.run_for(2.0);
    EXPECT_TRUE(log.contains("'Car' CarController: wheel_radius must be positive"));
    std::size_t n = 0;
    for (auto& line : log.lines())
        n += line.find("wheel_radius") != std::string::npos;
    EXPECT_EQ(n, 1u);
    EXPECT_FALSE(fx.controller->has_vehicle());
    // Fixed, the car drives again.
    fx.controller->wheel_radius = 0.35f;
    // There is no switching off and on this time. With no vehicle built, the controller has to
    // pick up the corrected value by itself.
    fx.drive(1.0f, 0.0f, 2.0);
    EXPECT_TRUE(fx.controller->has_vehicle());
    EXPECT_GT(fx.controller->speed_kmh(), 10.0f);
}

// The feel's own values: a bad one is named in the log and the car is not built.
TEST(CarTuning, BadFeelValuesAreNamed) {
    struct Case {
        // A pointer to a member lets one loop set a different field of the controller for each
        // row.
        float CarController::*field;
        float value;
        const char* message;
    };
    // The grip is tried beyond both ends of its range. NAN needs its own row because it compares
    // false with everything, so a plain `value < 0` check would let it through.
    const Case cases[] = {
        {&CarController::handbrake_grip, 1.5f, "handbrake_grip must be from 0 to 1"},
        {&CarController::handbrake_grip, -0.1f, "handbrake_grip must be from 0 to 1"},
        {&CarController::reverse_delay, -1.0f, "reverse_delay must be 0 or more"},
        {&CarController::stability, NAN, "stability must be 0 or more"},
        {&CarController::steer_return_speed, -5.0f, "steer_return_speed must be 0 or more"},
        {&CarController::brake_force, -1.0f, "brake_force must be 0 or more"},
    };
    for (const Case& c : cases) {
        // A new log and a new car for each row: two rows expect the same message, and an old line
        // must not satisfy a later one.
        engine::LogCapture log;
        CarFixture fx;
        fx.controller->*c.field = c.value;
        fx.controller->set_enabled(false);
        fx.controller->set_enabled(true);
        fx.step(2);
        EXPECT_TRUE(log.contains(std::string("'Car' CarController: ") + c.message)) << c.message;
        EXPECT_FALSE(fx.controller->has_vehicle()) << c.message;
    }
}

TEST(CarRegistration, TypesAreFoundByTheirSceneNames) {
    CarFixture fx;
    engine::register_vehicle_components(fx.eng.registry());
    const engine::ComponentType* cam = fx.eng.registry().find("CarCamera");
    ASSERT_NE(cam, nullptr);
    // Types and operations are looked up by text, so renaming the C++ method alone does no harm,
    // but changing the registered string breaks whatever refers to it.
    EXPECT_NE(cam->find_operation("NextCameraMode"), nullptr);
    const engine::ComponentType* car = fx.eng.registry().find("CarController");
    ASSERT_NE(car, nullptr);
    // Finding the name is not enough; it must also lead to this very class.
    EXPECT_EQ(car->type, std::type_index(typeid(CarController)));
}

}  // namespace
