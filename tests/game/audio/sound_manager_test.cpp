// The sound manager: which source each operation plays on, the two volume
// settings and their keys, and the one-manager-for-the-run rule.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::AudioSource;
using game::SoundManager_Script;

// Deriving from the engine fixture as well lets tests call step() and run_for() directly. It also
// means eng is built before audio, which takes it as an argument.
struct SoundManagerTest : ::testing::Test, testing_support::EngineFixture {
    engine::MemoryStore store;
    engine::AudioSystem audio{eng, nullptr, std::string(ROADWING_SOURCE_DIR) + "/assets"};

    SoundManagerTest() {
        // The instance is static, so one left by an earlier test would make this test's manager
        // look like a duplicate.
        SoundManager_Script::reset_statics();
        eng.provide<engine::Store>(&store);
        // Scene 1 brings its own copy of the manager, as a scene loaded again would.
        eng.build_list().push_back({"Menu", [this](engine::Scene& scene, std::string&) {
                                        // Built in the scene being loaded, not through manager(),
                                        // so this copy belongs to that scene.
                                        build_manager(scene.create_object("SoundManager"));
                                        return true;
                                    }});
    }
    // The body of a destructor runs before members and bases go, so the statics are reset while
    // the engine still exists.
    ~SoundManagerTest() override { SoundManager_Script::reset_statics(); }

    // The authored layout: music, an unused child, effects, applause.
    SoundManager_Script& build_manager(engine::GameObject& root) {
        // Kept inactive while it is put together, so the manager comes to life in set_active(true)
        // below with its children and clips already in place.
        root.set_active(false);
        // The order is part of the contract, because sources are found by child index: 0 is music,
        // 2 effects and 3 applause. Inserting or moving a name would send sounds to the wrong
        // source.
        const char* names[] = {"Music", "Spare", "Effects", "Applause"};
        for (const char* n : names) {
            auto& child = root.scene().create_object(n);
            child.transform().set_parent(&root.transform());
            auto& s = child.add_component<AudioSource>();
            // Differs from the volumes the tests set, so a source still at 0.9 is known to be
            // untouched.
            s.volume = 0.9f;  // the authored level
            s.loop = std::string(n) == "Music";
        }
        auto& m = root.add_component<SoundManager_Script>();
        m.mmSound = {"music_menu"};
        m.gpSound = {"music_gameplay"};
        m.ssSound = {"music_level_select"};
        m.buttonClick = {"click"};
        m.CoinsAdded = {"coins"};
        m.levelFail = {"level_fail"};
        m.levelComplete = {"level_complete"};
        m.applause = {"applause"};
        m.coinAddUp = {"coin_tick"};
        m.death = {"death"};
        m.wooshSound = {"whoosh"};
        root.set_active(true);
        return m;
    }
    SoundManager_Script& manager() { return build_manager(eng.create_object("SoundManager")); }
    engine::Slider& slider(const std::string& name, float value) {
        auto& s = eng.create_object(name).add_component<engine::Slider>();
        s.value = value;
        return s;
    }
    // Dereferences without a check, so the index must name a living child that has an audio
    // source.
    AudioSource& child_source(SoundManager_Script& m, int index) {
        return *m.game_object()
                    .child(static_cast<std::size_t>(index))
                    ->get_component<AudioSource>();
    }
    // Reads back the engine's event records as pairs of source path and clip, such as
    // "SoundManager/Effects" and "click". It tells what was asked to play, in order, even if a
    // later sound replaced it at once.
    std::vector<std::pair<std::string, std::string>> sounds() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : eng.events().of_kind("sound"))
            out.emplace_back(r.at("source").get<std::string>(), r.at("clip").get<std::string>());
        return out;
    }
};

TEST_F(SoundManagerTest, TheFirstManagerIsTheInstanceAndSurvivesLoads) {
    auto& m = manager();
    EXPECT_EQ(SoundManager_Script::_instance.get(), &m);
    // The manager has moved itself into the scene that outlasts loads; staying in its first scene
    // would end it at the next load.
    EXPECT_EQ(&m.game_object().scene(), &eng.survivors());
    m.playMusic_Sound(m.mmSound, 0.75f);
    step();
    eng.load_scene(1);  // the menu scene brings a second manager
    step(2);
    EXPECT_EQ(SoundManager_Script::_instance.get(), &m);
    // The copy from the menu scene is gone, so just the first manager is left.
    EXPECT_EQ(eng.find_objects_of_type<SoundManager_Script>().size(), 1u);
    EXPECT_TRUE(child_source(m, 0).is_playing());  // music started before the load plays on
    EXPECT_EQ(sounds().size(), 1u);                // and was not started again
}

TEST_F(SoundManagerTest, AManagerWithNoPredecessorBecomesTheInstance) {
    eng.load_scene(1);
    step(2);
    SoundManager_Script* m = SoundManager_Script::_instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(&m->game_object().scene(), &eng.survivors());
    // Destroyed, the instance reads as empty rather than dangling.
    eng.destroy(m->game_object());
    step();
    // The raw pointer m must not be used from here on; the static handle notices the destruction
    // and turns false.
    EXPECT_FALSE(SoundManager_Script::_instance);
}

struct PlayCase {
    const char* op;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)(SoundManager_Script&);
    const char* source;
    const char* clip;
};

TEST_F(SoundManagerTest, EachOperationPlaysItsClipOnItsSource) {
    auto& m = manager();
    const PlayCase cases[] = {
        {"buttonClickSound", [](SoundManager_Script& s) { s.buttonClickSound(); }, "Effects",
         "click"},
        {"CoinsAddedSound", [](SoundManager_Script& s) { s.CoinsAddedSound(); }, "Effects",
         "coins"},
        {"CoinsAddUpSound", [](SoundManager_Script& s) { s.CoinsAddUpSound(); }, "Effects",
         "coin_tick"},
        {"PlayWooshSound", [](SoundManager_Script& s) { s.PlayWooshSound(); }, "Effects", "whoosh"},
        {"DeathSoundEffect", [](SoundManager_Script& s) { s.DeathSoundEffect(); }, "Effects",
         "death"},
        {"ApplauseSound", [](SoundManager_Script& s) { s.ApplauseSound(); }, "Applause",
         "applause"},
        {"levelFail_Or_CompleteSound",
         [](SoundManager_Script& s) { s.levelFail_Or_CompleteSound(s.levelComplete); }, "Applause",
         "level_complete"},
        {"playMusic_Sound", [](SoundManager_Script& s) { s.playMusic_Sound(s.gpSound, 0.5f); },
         "Music", "music_gameplay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Cleared for each case, as one manager serves them all and the check below expects a
        // single record.
        eng.events().clear_records();
        c.call(m);
        const auto played = sounds();
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].first, std::string("SoundManager/") + c.source);
        EXPECT_EQ(played[0].second, c.clip);
    }
}

TEST_F(SoundManagerTest, RegisteredOperationsReachTheManager) {
    // A registry of the test's own, so the operation is found by name only if register_type put it
    // there.
    engine::ComponentRegistry registry;
    SoundManager_Script::register_type(registry);
    const engine::ComponentType* type = registry.find("SoundManager_Script");
    ASSERT_NE(type, nullptr);
    auto& m = manager();
    const engine::Operation* op = type->find_operation("CoinsAddedSound");
    ASSERT_NE(op, nullptr);
    op->call(m, {});
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].second, "coins");
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameOnlyTheSecondIsHeard) {
    auto& m = manager();
    m.buttonClickSound();
    m.CoinsAddedSound();
    AudioSource& fx = child_source(m, 2);
    EXPECT_EQ(fx.clip.name, "coins");
    EXPECT_TRUE(fx.is_playing());
    // Both effects share child 2, so the second takes the place of the first and one voice
    // remains, although both requests are on record.
    EXPECT_EQ(audio.backend().voice_count(), 1);
    EXPECT_EQ(sounds().size(), 2u);  // both asked for, in order
}

TEST_F(SoundManagerTest, AClickDuringTheApplauseDoesNotCutIt) {
    auto& m = manager();
    m.ApplauseSound();
    run_for(0.5);
    m.buttonClickSound();
    // 0.7 s after the applause began it is still running, while the click, on its own source, has
    // had 0.2 s to finish its 50 ms.
    run_for(0.2);
    EXPECT_TRUE(child_source(m, 3).is_playing());
    EXPECT_FALSE(child_source(m, 2).is_playing());  // the 50 ms click is over
    m.levelFail_Or_CompleteSoundOff();
    EXPECT_FALSE(child_source(m, 3).is_playing());
}

TEST_F(SoundManagerTest, MusicStopAndResumeStartsTheClipOver) {
    auto& m = manager();
    m.playMusic_Sound(m.gpSound, 0.5f);
    run_for(1.0);
    AudioSource& music = child_source(m, 0);
    EXPECT_GT(music.time(), 0.9);
    m.gp_Sound_Stop();
    EXPECT_FALSE(music.is_playing());
    m.gp_Sound_Resume();
    EXPECT_TRUE(music.is_playing());
    // Resume takes no argument and keeps the clip and source, but playback begins again from 0
    // instead of from the second already played.
    EXPECT_DOUBLE_EQ(music.time(), 0.0);
    EXPECT_EQ(music.clip.name, "music_gameplay");
}

struct VolumeCase {
    float slider;
    float heard;
};

TEST_F(SoundManagerTest, EffectsSliderStoresTheVolumeAndSetsBothEffectSources) {
    auto& m = manager();
    auto& s = slider("FxSlider", 0.0f);
    m.volumeSilder = &s;
    // 0 stores 0 and silences both (the stored 0 is read back, not the default 0.4).
    for (const VolumeCase c :
         {VolumeCase{0.0f, 0.0f}, VolumeCase{0.65f, 0.65f}, VolumeCase{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.slider);
        // Setting the value alone does not reach the manager in this test; changeVolume() is
        // called by hand to read the slider.
        s.value = c.slider;
        m.changeVolume();
        // The fallback of -1 is no slider value here, so a volume that was never stored fails even
        // in the case that expects 0.
        EXPECT_FLOAT_EQ(store.get_float("savedVolume", -1.0f), c.slider);
        EXPECT_FLOAT_EQ(child_source(m, 2).volume, c.heard);
        EXPECT_FLOAT_EQ(child_source(m, 3).volume, c.heard);
        EXPECT_FLOAT_EQ(child_source(m, 0).volume, 0.9f);  // music untouched
    }
}

TEST_F(SoundManagerTest, MusicSliderSetsTheMusicAtOnceUntilTheNextCue) {
    auto& m = manager();
    auto& s = slider("MusicSlider", 0.3f);
    m.musicSilder = &s;
    m.playMusic_Sound(m.mmSound, 0.75f);
    // Replaces the 0.75 given with the cue by the slider's 0.3, on the source that is already
    // playing.
    m.changeMusic_Vol();
    EXPECT_FLOAT_EQ(child_source(m, 0).volume, 0.3f);
    EXPECT_FLOAT_EQ(store.get_float("savedMusicVolume", -1.0f), 0.3f);
    EXPECT_FLOAT_EQ(child_source(m, 2).volume, 0.9f);  // effects untouched
    m.playMusic_Sound(m.ssSound, 1.0f);
    EXPECT_FLOAT_EQ(child_source(m, 0).volume, 1.0f);  // the caller's volume wins
}

TEST_F(SoundManagerTest, SavedVolumesAreNotAppliedAtStartUp) {
    // Stored before the manager is built, so start-up has its chance to read both values; the
    // sources must still show the authored 0.9.
    store.set_float("savedVolume", 0.1f);
    store.set_float("savedMusicVolume", 0.2f);
    auto& m = manager();
    for (int i : {0, 2, 3})
        EXPECT_FLOAT_EQ(child_source(m, i).volume, 0.9f) << "child " << i;
}

TEST_F(SoundManagerTest, AudioListinerVolumeMovesTheEffectsSlider) {
    auto& m = manager();
    auto& s = slider("FxSlider", 0.2f);
    m.volumeSilder = &s;
    m.AudioListinerVolume(0.8f);
    EXPECT_FLOAT_EQ(s.value, 0.8f);
}

TEST_F(SoundManagerTest, MissingSlidersOrSourcesAreLoggedNotFatal) {
    engine::LogCapture log;
    auto& m = manager();
    // No slider has been assigned, so each of the three calls has nothing to read or move. They
    // log this and return, and nothing is written to the store.
    m.changeVolume();
    m.changeMusic_Vol();
    m.AudioListinerVolume(0.5f);
    EXPECT_FALSE(store.has("savedVolume"));
    EXPECT_FALSE(store.has("savedMusicVolume"));
    EXPECT_TRUE(log.contains("changeVolume without an effects slider"));
    EXPECT_TRUE(log.contains("changeMusic_Vol without a music slider"));
    EXPECT_TRUE(log.contains("AudioListinerVolume without an effects slider"));

    // A manager authored without its applause child.
    eng.destroy(*m.game_object().child(3));
    // Lets the destruction take effect before the missing child is used.
    step();
    m.ApplauseSound();
    EXPECT_TRUE(log.contains("SoundManager': child 3 has no audio source"));
    m.buttonClickSound();  // the others still work
    // The one record is the click: the failed applause left a log line but no sound event.
    EXPECT_EQ(sounds().size(), 1u);
}

TEST_F(SoundManagerTest, WithoutAStoreTheSliderStillSetsTheVolume) {
    engine::LogCapture log;
    // Replaces the store the constructor provided, and does so before the manager exists.
    eng.provide<engine::Store>(nullptr);
    auto& m = manager();
    auto& s = slider("FxSlider", 0.25f);
    m.volumeSilder = &s;
    m.changeVolume();
    // The volume is applied even though it cannot be saved; the lack of a store costs only the
    // memory of the setting and a log line.
    EXPECT_FLOAT_EQ(child_source(m, 2).volume, 0.25f);
    EXPECT_TRUE(log.contains("no persistent store"));
}

}  // namespace
