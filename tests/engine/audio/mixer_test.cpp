// The software mixer: levels, balance, resampling, looping, pause and mute.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/mixer.hpp"

namespace {

// With every frame at the same value, interpolation cannot change the result, so what comes out
// depends on level and timing alone.
std::shared_ptr<const engine::AudioClip> constant_clip(int rate, std::size_t frames, float value) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "const";
    c->sample_rate = rate;
    c->channels = 1;
    c->samples.assign(frames, value);
    return c;
}

std::vector<float> mix(engine::Mixer& m, int frames) {
    // The mixer writes two floats a frame, left at 2 * i and right at 2 * i + 1. The buffer starts
    // at 99 so that a sample the mixer fails to write stands out.
    std::vector<float> out(2 * static_cast<std::size_t>(frames), 99.0f);
    m.mix(out.data(), frames);
    return out;
}

struct LevelCase {
    const char* what;
    float volume;
    float pan;
    float left;
    float right;
};

TEST(Mixer, VolumeAndPanSetEachSidesLevel) {
    // Panning lowers the far side and leaves the near one at full level: at pan 0.5 the left side
    // is 0.5 * (1 - 0.5) = 0.25 and the right stays 0.5.
    const std::vector<LevelCase> cases = {
        {"centre", 1.0f, 0.0f, 0.5f, 0.5f},
        {"half volume", 0.5f, 0.0f, 0.25f, 0.25f},
        {"hard right", 1.0f, 1.0f, 0.0f, 0.5f},
        {"hard left", 1.0f, -1.0f, 0.5f, 0.0f},
        {"half right", 1.0f, 0.5f, 0.25f, 0.5f},
        {"volume above 1 is clamped", 4.0f, 0.0f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Mixer m(1000);
        m.start(constant_clip(1000, 100, 0.5f), {.volume = c.volume, .pan = c.pan});
        const auto out = mix(m, 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], c.left);
            EXPECT_FLOAT_EQ(out[2 * i + 1], c.right);
        }
    }
}

TEST(Mixer, ResamplesForClipRateAndPitch) {
    // The clip advances by clip_rate / 1000 * pitch frames per output frame. At 500 Hz and pitch 1
    // that is 0.5, so 100 clip frames last 200 output frames.
    struct Case {
        int clip_rate;
        float pitch;
        int output_frames_to_finish;
    };
    // 100 clip frames at an output rate of 1000.
    for (const Case c : {Case{1000, 1.0f, 100}, Case{500, 1.0f, 200}, Case{1000, 2.0f, 50},
                         Case{2000, 0.5f, 100}}) {
        SCOPED_TRACE(testing::Message() << c.clip_rate << " Hz, pitch " << c.pitch);
        engine::Mixer m(1000);
        const auto v = m.start(constant_clip(c.clip_rate, 100, 0.1f), {.pitch = c.pitch});
        // Stops one frame short of the end, so the next two frames straddle it. For the 500 Hz
        // clip the last one reads position 99.5, beyond the final frame, and must hold the value
        // there rather than fade.
        mix(m, c.output_frames_to_finish - 1);
        EXPECT_TRUE(m.playing(v));
        const auto out = mix(m, 2);
        EXPECT_FLOAT_EQ(out[0], 0.1f);  // the last frame still sounds
        EXPECT_FLOAT_EQ(out[2], 0.0f);  // then silence
        EXPECT_FALSE(m.playing(v));
        EXPECT_EQ(m.voice_count(), 0);
    }
}

TEST(Mixer, InterpolatesBetweenFramesWhenSlowedDown) {
    auto ramp = std::make_shared<engine::AudioClip>();
    ramp->sample_rate = 500;
    ramp->channels = 1;
    // At half the output rate the voice reads positions 0, 0.5, 1, 1.5 and 2, so 0.2 and 0.6 are
    // the midpoints between neighbouring samples.
    ramp->samples = {0.0f, 0.4f, 0.8f};
    engine::Mixer m(1000);
    m.start(ramp, {});
    const auto out = mix(m, 5);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[2 * i], expected[i], 1e-6) << "frame " << i;
}

TEST(Mixer, StereoClipKeepsItsChannelsApart) {
    auto c = std::make_shared<engine::AudioClip>();
    c->sample_rate = 1000;
    c->channels = 2;
    // Interleaved left and right. The opposite signs would reveal channels that were swapped or
    // averaged.
    c->samples = {0.25f, -0.5f, 0.25f, -0.5f};
    engine::Mixer m(1000);
    m.start(c, {});
    const auto out = mix(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
}

TEST(Mixer, LoopingVoiceWrapsAndNeverEnds) {
    engine::Mixer m(1000);
    const auto v = m.start(constant_clip(1000, 30, 0.2f), {.loop = true});
    const auto out = mix(m, 1000);
    EXPECT_TRUE(m.playing(v));
    EXPECT_FLOAT_EQ(out[2 * 999], 0.2f);
    // The position is in seconds within the clip: 1000 frames are 33 passes of 30 plus 10, so
    // 0.010 s.
    EXPECT_NEAR(m.position(v), (1000 % 30) / 1000.0, 1e-9);
}

TEST(Mixer, PauseFreezesAndMuteSilences) {
    engine::Mixer m(1000);
    const auto v = m.start(constant_clip(1000, 100, 0.5f), {});
    mix(m, 10);
    m.set_paused(true);
    auto out = mix(m, 50);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(m.position(v), 0.010, 1e-9);  // paused: did not move
    m.set_paused(false);
    m.set_muted(true);
    out = mix(m, 50);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // 10 frames before the pause and 50 while muted make 60 frames, or 0.060 s; the 50 paused
    // frames do not count.
    EXPECT_NEAR(m.position(v), 0.060, 1e-9);  // muted: moved on silently
    m.set_muted(false);
    out = mix(m, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST(Mixer, SumIsClampedAndStopEndsAVoice) {
    engine::Mixer m(1000);
    const auto a = m.start(constant_clip(1000, 100, 0.8f), {});
    const auto b = m.start(constant_clip(1000, 100, 0.8f), {});
    EXPECT_NE(a, b);
    auto out = mix(m, 1);
    // 0.8 + 0.8 would be 1.6, which is limited to 1.0.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    m.stop(a);
    EXPECT_FALSE(m.playing(a));
    EXPECT_TRUE(m.playing(b));
    out = mix(m, 1);
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    // Changes a voice that is already running: 0.8 * 0.5 gives the 0.4 expected below, with no
    // restart.
    m.update(b, {.volume = 0.5f});
    out = mix(m, 1);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
}

}  // namespace
