// The committed clips under assets/audio: each one the game needs is there,
// parses, has its planned length, is not silent, and matches what the recipes
// make today (so nobody edits one without the other).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.hpp"
#include "tools/synth/synth.hpp"

namespace {

struct Expected {
    const char* name;
    double seconds;
    bool loop;
};

// The game's clip set and the lengths the sound design asks for.
const std::vector<Expected> kClips = {
    {"music_menu", 8.0, true},     {"music_level_select", 7.68, true},
    {"music_gameplay", 6.4, true}, {"click", 0.05, false},
    {"coins", 0.55, false},        {"coin_tick", 0.06, false},
    {"whoosh", 0.5, false},        {"death", 0.8, false},
    {"applause", 3.0, false},      {"level_complete", 2.0, false},
    {"level_fail", 1.8, false},    {"phone_ring", 2.5, false},
    {"horn", 0.7, false},          {"car_engine", 1.0, true},
    {"helicopter", 1.0, true},     {"checkpoint", 0.6, false},
    {"pickup", 0.75, false},       {"dropoff", 0.9, false},
    {"cheering", 3.0, false},      {"earthquake", 3.0, false},
    {"crash", 0.9, false},         {"splash", 1.3, false},
    {"wheel_tick", 0.03, false},
};

std::filesystem::path audio_dir() {
    return std::filesystem::path(ROADWING_SOURCE_DIR) / "assets" / "audio";
}

engine::AudioClip load(const std::string& name) {
    engine::AudioClip clip;
    std::string error;
    EXPECT_TRUE(engine::load_wav_file((audio_dir() / (name + ".wav")).string(), clip, error))
        << error;
    return clip;
}

TEST(SynthesizedClips, EveryClipIsThereWithItsLengthAndSound) {
    for (const auto& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::AudioClip c = load(e.name);
        EXPECT_EQ(c.sample_rate, 22050);
        EXPECT_EQ(c.channels, 1);
        EXPECT_NEAR(c.duration(), e.seconds, 1.0 / 22050);
        float peak = 0.0f;
        double energy = 0.0;
        for (float s : c.samples) {
            peak = std::max(peak, std::abs(s));
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(peak, 0.3f);   // audible
        EXPECT_LT(peak, 0.99f);  // with headroom, no clipping
        EXPECT_GT(std::sqrt(energy / static_cast<double>(c.samples.size())), 0.02);
    }
}

TEST(SynthesizedClips, OneShotsStartAndEndQuietAndLoopsHaveNoSeam) {
    for (const auto& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::AudioClip c = load(e.name);
        ASSERT_GT(c.samples.size(), 2u);
        const float first = c.samples.front();
        const float last = c.samples.back();
        if (e.loop) {
            // The jump from the end back to the start is no larger than the
            // largest step inside the clip.
            float max_step = 0.0f;
            for (std::size_t i = 1; i < c.samples.size(); ++i)
                max_step = std::max(max_step, std::abs(c.samples[i] - c.samples[i - 1]));
            EXPECT_LE(std::abs(last - first), max_step);
        } else {
            EXPECT_LT(std::abs(first), 0.01f);
            EXPECT_LT(std::abs(last), 0.01f);
        }
    }
}

TEST(SynthesizedClips, RecipesMakeExactlyTheCommittedFiles) {
    const auto& recipes = synth::catalogue();
    std::vector<std::string> names;
    for (const auto& r : recipes)
        names.push_back(r.name);
    std::vector<std::string> wanted;
    for (const auto& e : kClips)
        wanted.push_back(e.name);
    EXPECT_EQ(names, wanted);
    for (const auto& r : recipes) {
        SCOPED_TRACE(r.name);
        const engine::AudioClip made = synth::render(r);
        const engine::AudioClip file = load(r.name);
        ASSERT_EQ(made.samples.size(), file.samples.size());
        // The file holds 16-bit values: allow one step of rounding.
        std::size_t off = 0;
        for (std::size_t i = 0; i < made.samples.size(); ++i)
            off += std::abs(made.samples[i] - file.samples[i]) > 1.5f / 32767 ? 1 : 0;
        EXPECT_EQ(off, 0u) << "regenerate with roadwing_synth --out assets/audio";
        EXPECT_EQ(r.loop, std::find_if(kClips.begin(), kClips.end(), [&](const Expected& e) {
                              return e.name == r.name;
                          })->loop);
    }
}

TEST(SynthesizedClips, TheWholeSetStaysSmall) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(audio_dir()))
        total += entry.file_size();
    EXPECT_LT(total, 3u * 1024u * 1024u);
}

}  // namespace
