// Audio sources on the null backend: what plays, for how long, and what the
// event log records.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/field_names.hpp"

namespace {

using engine::AudioSource;
using engine::ClipName;

// The length is seconds times rate, so "half" at the default rate of 1000 gets 500 zero samples.
// Zeros are enough here because the tests look at voices, positions, parameters and events, not at
// the sound itself.
engine::AudioClip silent_clip(std::string name, double seconds, int rate = 1000) {
    engine::AudioClip c;
    c.name = std::move(name);
    c.sample_rate = rate;
    c.channels = 1;
    c.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    return c;
}

// The fixture is a base class, so eng is built before the audio member that takes it and destroyed
// after it. Moving the engine into a later member would break that order.
struct AudioTest : ::testing::Test, testing_support::EngineFixture {
    // No backend is passed in, and null() depends on the system then holding a NullAudioBackend.
    // The root does not exist, so the clips these tests play have to be registered through
    // add_clip.
    engine::AudioSystem audio{eng, nullptr, "/nonexistent-asset-root"};
    engine::NullAudioBackend& null() {
        // The cast is unchecked. It holds only while audio runs on the null backend; building the
        // fixture with another backend would make this undefined behaviour.
        return static_cast<engine::NullAudioBackend&>(audio.backend());
    }

    AudioTest() {
        audio.add_clip(silent_clip("half", 0.5));
        audio.add_clip(silent_clip("second", 1.0));
        audio.add_clip(silent_clip("tick", 0.1));
    }
    // Each call creates a fresh object, even when the name repeats, so two calls with the default
    // name give two separate sources.
    AudioSource& source(const std::string& name = "Speaker") {
        return eng.create_object(name).add_component<AudioSource>();
    }
    // Reads the clip names back from the engine's event log in log order. One-shots are logged
    // under the same "sound" kind, so they would be listed here too.
    std::vector<std::string> played_clips() {
        std::vector<std::string> out;
        for (const auto& r : eng.events().of_kind("sound"))
            out.push_back(r.at("clip").get<std::string>());
        return out;
    }
};

TEST_F(AudioTest, PlayIsLoggedWithSourcePathAndClip) {
    auto& parent = eng.create_object("Manager");
    auto& child = eng.create_object("Fx");
    // The parent is set before playing because the event is expected to carry the full path
    // "Manager/Fx" and not just the object's own name.
    child.transform().set_parent(&parent.transform());
    auto& s = child.add_component<AudioSource>();
    s.play_clip({"tick"});
    const auto sounds = eng.events().of_kind("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].at("source"), "Manager/Fx");
    EXPECT_EQ(sounds[0].at("clip"), "tick");
    EXPECT_TRUE(s.is_playing());
}

TEST_F(AudioTest, NonLoopingClipEndsAfterItsDurationInRealTime) {
    auto& s = source();
    eng.set_time_scale(0.01f);  // scaled time barely moves; sounds follow real time
    s.play_clip({"half"});
    // The checks sit on both sides of the 0.5 s end, at 0.45 s and 0.55 s, with room for the
    // length of a frame. At a time scale of 0.01 a source that followed scaled time would have
    // moved only about 0.0055 s and would still be playing at the second check.
    run_for(0.45);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.45, 0.02);
    run_for(0.1);
    EXPECT_FALSE(s.is_playing());
    // A source without a voice holds -1. The backend count is checked as well, so a voice that the
    // source merely forgot would still be noticed.
    EXPECT_EQ(s.voice, -1);
    EXPECT_EQ(audio.backend().voice_count(), 0);
}

TEST_F(AudioTest, LoopingClipKeepsPlaying) {
    auto& s = source();
    s.loop = true;
    s.play_clip({"half"});
    // 2.2 s is four passes of the 0.5 s clip plus 0.2 s, so a time below 0.5 shows that the
    // position wraps instead of adding up.
    run_for(2.2);
    EXPECT_TRUE(s.is_playing());
    EXPECT_LT(s.time(), 0.5);
    EXPECT_EQ(played_clips().size(), 1u);  // looping is not replaying
}

TEST_F(AudioTest, ASecondPlayCutsOffTheFirst) {
    auto& s = source();
    s.play_clip({"second"});
    step(3);
    // The id has to be saved now, since the second play overwrites s.voice and the old voice could
    // no longer be asked about.
    const int first_voice = s.voice;
    s.play_clip({"tick"});
    EXPECT_FALSE(audio.backend().playing(first_voice));
    EXPECT_EQ(audio.backend().voice_count(), 1);
    EXPECT_EQ(played_clips(), (std::vector<std::string>{"second", "tick"}));
    // Only the short clip is left: it ends long before the first one would have.
    run_for(0.2);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, ReplayingTheSameClipRestartsIt) {
    auto& s = source();
    s.clip = {"second"};
    s.play();
    run_for(0.6);
    s.play();
    // Read before any frame has run, so the position must be exactly zero; no tolerance is needed.
    EXPECT_DOUBLE_EQ(s.time(), 0.0);
    run_for(0.6);
    EXPECT_TRUE(s.is_playing());  // 1.2 s after the first start, 0.6 into the second
}

TEST_F(AudioTest, TwoSourcesPlayAtOnce) {
    auto& music = source("Music");
    auto& fx = source("Fx");
    music.play_clip({"second"});
    fx.play_clip({"tick"});
    EXPECT_TRUE(music.is_playing());
    EXPECT_TRUE(fx.is_playing());
    EXPECT_EQ(audio.backend().voice_count(), 2);
}

TEST_F(AudioTest, MuteVolumeAndPitchReachTheVoiceEachFrame) {
    auto& s = source();
    s.volume = 0.8f;
    s.play_clip({"second"});
    // params() can return null, and the lines below dereference it, so this has to be an ASSERT
    // that leaves the test. The volume checked next is there without a step, so it was handed over
    // when the voice started.
    ASSERT_NE(null().params(s.voice), nullptr);
    EXPECT_FLOAT_EQ(null().params(s.voice)->volume, 0.8f);
    s.mute = true;
    // A field changed after play reaches the voice when a frame runs. Without this step the
    // backend would still hold the volume of 0.8.
    step();
    EXPECT_FLOAT_EQ(null().params(s.voice)->volume, 0.0f);
    EXPECT_TRUE(s.is_playing());  // muted still plays on
    s.mute = false;
    s.volume = 0.3f;
    s.pitch = 1.5f;
    step();
    EXPECT_FLOAT_EQ(null().params(s.voice)->volume, 0.3f);
    EXPECT_FLOAT_EQ(null().params(s.voice)->pitch, 1.5f);
}

TEST_F(AudioTest, PitchChangesHowLongAClipLasts) {
    auto& s = source();
    s.pitch = 2.0f;
    s.play_clip({"second"});
    // At pitch 2 the 1.0 s clip takes 0.5 s, so it must still sound at 0.45 s and be over at 0.55
    // s.
    run_for(0.45);
    EXPECT_TRUE(s.is_playing());
    run_for(0.1);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, StopDisableAndDestroyEndTheVoice) {
    auto& a = source("A");
    // The three sources loop, so none of their voices can end by running out; only stop,
    // deactivation or destruction can explain the silence.
    a.loop = true;
    a.play_clip({"half"});
    a.stop();
    EXPECT_FALSE(a.is_playing());
    a.stop();  // stopping twice is harmless

    auto& b = source("B");
    b.loop = true;
    b.play_clip({"half"});
    b.game_object().set_active(false);
    EXPECT_FALSE(b.is_playing());

    auto& c = source("C");
    c.loop = true;
    c.play_clip({"half"});
    eng.destroy(c.game_object());
    step();
    // The count covers all three sources at once: a voice left behind by the stopped or the
    // deactivated source would show up here too.
    EXPECT_EQ(audio.backend().voice_count(), 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
    auto& o = eng.create_object("Ambience");
    // The object is inactive while the component is added, which leaves time to set the clip and
    // the play_on_awake flag before activation acts on them.
    o.set_active(false);
    auto& s = o.add_component<AudioSource>();
    s.clip = {"second"};
    s.play_on_awake = true;
    EXPECT_FALSE(s.is_playing());
    o.set_active(true);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(played_clips(), (std::vector<std::string>{"second"}));
}

TEST_F(AudioTest, AnInactiveSourceDoesNotPlayAndSaysWhy) {
    // The capture is set up before the refused play so that the message falls inside it.
    engine::LogCapture log;
    auto& s = source("Sleeper");
    s.game_object().set_active(false);
    s.play_clip({"tick"});
    EXPECT_FALSE(s.is_playing());
    // A refused play must leave no "sound" event; otherwise the event log would report sounds that
    // were not heard.
    EXPECT_TRUE(played_clips().empty());
    EXPECT_TRUE(log.contains("'Sleeper' cannot play 'tick'"))
        << ::testing::PrintToString(log.lines());
}

TEST_F(AudioTest, GlobalPauseFreezesAndMuteSilences) {
    auto& s = source();
    s.play_clip({"half"});
    run_for(0.2);
    audio.set_paused(true);
    // The pause lasts twice the length of the clip. The source must still count as playing and
    // stand near 0.2 s, which a pause that only silenced the output would not give.
    run_for(1.0);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.2, 0.02);
    audio.set_paused(false);
    audio.set_muted(true);
    EXPECT_TRUE(null().muted());
    // 0.2 s before the pause plus 0.35 s muted makes 0.55 s, past the 0.5 s end. If muting held
    // the position, the source would still be playing.
    run_for(0.35);
    EXPECT_FALSE(s.is_playing());  // muted time still counts
    audio.set_muted(false);
    EXPECT_FALSE(null().muted());
}

TEST_F(AudioTest, OneShotsOverlapTheClipAndEachOther) {
    auto& s = source();
    s.play_clip({"second"});
    // A one-shot gets a voice of its own and leaves the current clip alone, unlike play_clip,
    // which replaces it. Hence three voices after these calls.
    s.play_one_shot({"tick"}, 0.5f);
    s.play_one_shot({"tick"});
    EXPECT_EQ(audio.backend().voice_count(), 3);
    const auto sounds = eng.events().of_kind("sound");
    ASSERT_EQ(sounds.size(), 3u);
    // value() falls back to false when the key is absent, so an event without the mark fails the
    // check instead of throwing.
    EXPECT_TRUE(sounds[1].value("one_shot", false));
    run_for(0.2);
    EXPECT_EQ(audio.backend().voice_count(), 1);  // the one-shots ended by themselves
    // This one-shot is still sounding when stop() is called, so the count of 0 shows that stop
    // ends one-shots along with the clip.
    s.play_one_shot({"tick"});
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(audio.backend().voice_count(), 0);
}

TEST_F(AudioTest, KeptAcrossALoadTheSoundPlaysOn) {
    eng.build_list().push_back({"Other", [](engine::Scene&, std::string&) { return true; }});
    auto& s = source("Manager");
    // Looping keeps the 0.5 s clip from ending by itself, so only the scene load could silence it.
    s.loop = true;
    eng.keep_across_loads(s.game_object());
    s.play_clip({"half"});
    eng.load_scene(1);
    step(3);
    EXPECT_EQ(eng.active_scene()->name(), "Other");
    EXPECT_TRUE(s.is_playing());
}

// One listener and source placement with the bounds its result must fall in. Bounds are used
// because pan and volume come from a calculation and only need to be close; equal bounds, as in
// 1.0 to 1.0, demand the exact value.
struct SpatialCase {
    const char* what;
    engine::Vec3 source_at;
    float listener_yaw;
    float pan_min, pan_max;
    float volume_min, volume_max;
};

TEST_F(AudioTest, SpatialSourcesPanAndFadeWithDistance) {
    auto& ear = eng.create_object("Camera");
    ear.add_component<engine::AudioListener>();
    // The source is at full level at 0.5 units, about a tenth at 10 units and silent at 600. The
    // turned listener changes the pan but not the volume, as the distance stays the same. The last
    // case accepts any pan, since nothing is heard.
    const std::vector<SpatialCase> cases = {
        {"close, ahead", {0, 0, 0.5f}, 0, -0.01f, 0.01f, 1.0f, 1.0f},
        {"right", {10, 0, 0}, 0, 0.99f, 1.0f, 0.09f, 0.1f},
        {"left", {-10, 0, 0}, 0, -1.0f, -0.99f, 0.09f, 0.1f},
        {"right of a listener turned right is ahead", {10, 0, 0}, 90, -0.01f, 0.01f, 0.09f, 0.1f},
        {"beyond max distance", {0, 0, 600}, 0, -1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ear.transform().set_euler_angles({0, c.listener_yaw, 0});
        auto& s = source();
        s.spatial = true;
        s.transform().set_position(c.source_at);
        s.play_clip({"second"});
        step();
        const engine::VoiceParams* p = null().params(s.voice);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->pan, c.pan_min);
        EXPECT_LE(p->pan, c.pan_max);
        EXPECT_GE(p->volume, c.volume_min);
        EXPECT_LE(p->volume, c.volume_max);
        // The source is removed and a frame run before the next case, so each pass starts with the
        // same listener and no leftover source.
        eng.destroy(s.game_object());
        step();
    }
}

TEST_F(AudioTest, SpatialSourceWithoutListenerPlaysCentredAtFullLevel) {
    auto& s = source();
    s.spatial = true;
    // At this distance a listener would make the source quiet and push it to one side, so centre
    // and full level show that the spatial step is skipped when there is none.
    s.transform().set_position({50, 0, 0});
    s.play_clip({"second"});
    step();
    EXPECT_FLOAT_EQ(null().params(s.voice)->pan, 0.0f);
    EXPECT_FLOAT_EQ(null().params(s.voice)->volume, 1.0f);
}

// --- Clip loading --------------------------------------------------------------------

struct ClipFiles : AudioTest {
    std::filesystem::path root;
    ClipFiles() {
        // The directory carries the running test's name, so tests of this fixture running side by
        // side do not write into or delete each other's files.
        root = std::filesystem::temp_directory_path() /
               ("roadwing_clips_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The "ui" folder is made up front because write_clip does not create folders, and a clip
        // name such as "ui/click" needs one.
        std::filesystem::create_directories(root / "audio" / "ui");
        audio.set_asset_root(root.string());
    }
    ~ClipFiles() override { std::filesystem::remove_all(root); }
    // Names are given as the audio system takes them, without folder root or extension: "ui/click"
    // becomes audio/ui/click.wav. The ASSERT needs a void function and leaves only this helper, so
    // the calling test carries on after a failure.
    void write_clip(const std::string& name, double seconds) {
        std::string error;
        ASSERT_TRUE(engine::write_wav_file((root / "audio" / (name + ".wav")).string(),
                                           silent_clip(name, seconds, 8000), error))
            << error;
    }
};

TEST_F(ClipFiles, ClipsLoadFromTheAssetRootWithTheirDuration) {
    write_clip("ui/click", 0.25);
    auto c = audio.clip("ui/click");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->duration(), 0.25, 1e-9);
    // Compares pointers, so the second lookup must hand out the same clip object and not an equal
    // copy loaded again.
    EXPECT_EQ(audio.clip("ui/click"), c);  // cached
    auto& s = source();
    s.play_clip({"ui/click"});
    run_for(0.2);
    EXPECT_TRUE(s.is_playing());
    run_for(0.1);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(ClipFiles, MissingOrBrokenClipsAreLoggedOnceAndPlayNothing) {
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the clip is
        // loaded.
        std::ofstream broken(root / "audio" / "broken.wav", std::ios::binary);
        // The four dots take the place of the size field, so the file passes as RIFF/WAVE. What
        // follows is too short to be a chunk, which leads to the missing 'fmt ' message.
        broken << "RIFF....WAVEjunk";
    }
    struct Case {
        const char* clip;
        const char* message;
    };
    const Case cases[] = {
        {"absent", "absent.wav: cannot open"},   {"broken", "no 'fmt ' chunk"},
        {"../escape", "not a plain asset name"}, {"/etc/passwd", "not a plain asset name"},
        {"a//b", "not a plain asset name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        // A new capture for each case keeps the count below to the messages of that clip alone.
        engine::LogCapture log;
        auto& s = source("Speaker");
        s.play_clip({c.clip});
        // The second play of the same bad clip must fail without logging again; otherwise a sound
        // triggered every frame would flood the log.
        s.play_clip({c.clip});
        EXPECT_FALSE(s.is_playing());
        int mentions = 0;
        for (const auto& line : log.lines())
            mentions += line.find(c.message) != std::string::npos ? 1 : 0;
        EXPECT_EQ(mentions, 1) << ::testing::PrintToString(log.lines());
    }
    EXPECT_TRUE(played_clips().empty());
}

TEST_F(ClipFiles, PlayWithNoClipIsLogged) {
    engine::LogCapture log;
    auto& s = source("Empty");
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(log.contains("'Empty' was asked to play but has no clip"));
}

TEST(AudioWithoutSystem, PlayingIsALoggedNoOp) {
    testing_support::EngineFixture f;
    engine::LogCapture log;
    auto& s = f.eng.create_object("Lonely").add_component<AudioSource>();
    s.play_clip({"tick"});
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(log.contains("'Lonely' cannot play: this engine has no AudioSystem"));
    EXPECT_TRUE(f.eng.events().of_kind("sound").empty());
}

TEST(AudioSystemLookup, EachEngineFindsItsOwnSystem) {
    testing_support::EngineFixture a, b;
    engine::AudioSystem sa(a.eng);
    EXPECT_EQ(engine::AudioSystem::of(a.eng), &sa);
    EXPECT_EQ(engine::AudioSystem::of(b.eng), nullptr);
    {
        // The inner system dies at the end of this scope. The lookup afterwards must give null and
        // not a pointer to the destroyed system.
        engine::AudioSystem sb(b.eng);
        EXPECT_EQ(engine::AudioSystem::of(b.eng), &sb);
    }
    EXPECT_EQ(engine::AudioSystem::of(b.eng), nullptr);
}

}  // namespace

namespace {

TEST_F(AudioTest, RegisteredTypeOffersPlayAndStopAndItsFields) {
    engine::ComponentRegistry registry;
    engine::register_audio_components(registry);
    const engine::ComponentType* type = registry.find("AudioSource");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(registry.find("AudioListener"), nullptr);
    auto& s = source("Bound");
    s.clip = {"second"};
    type->find_operation("Play")->call(s, {});
    EXPECT_TRUE(s.is_playing());
    type->find_operation("Stop")->call(s, {});
    EXPECT_FALSE(s.is_playing());

    testing_support::FieldNameCollector f;
    // With this flag the collector adds the asset kind to the name, which is why the first entry
    // reads "clip:clip".
    f.with_asset_kinds = true;
    s.fields(f);
    // The whole list is compared, order included, so adding, renaming or moving a field in
    // AudioSource's fields() means changing this list as well.
    EXPECT_EQ(f.names, (std::vector<std::string>{"clip:clip", "volume", "pitch", "mute", "loop",
                                                 "play_on_awake", "spatial", "min_distance",
                                                 "max_distance"}));
}

}  // namespace
