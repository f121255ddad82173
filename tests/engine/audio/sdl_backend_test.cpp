// The SDL backend on SDL's dummy driver: a device opens, voices are mixed on
// SDL's audio thread and a short clip runs to its end.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/sdl_audio_backend.hpp"

namespace {

TEST(SdlAudioBackend, PlaysAClipToItsEndOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = engine::SdlAudioBackend::open(error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(backend->output_rate(), 44100);

    auto clip = std::make_shared<engine::AudioClip>();
    clip->sample_rate = 22050;
    clip->channels = 1;
    clip->samples.assign(2205, 0.1f);  // 0.1 s
    const auto loop = backend->start(clip, {.loop = true});
    const auto once = backend->start(clip, {});
    EXPECT_TRUE(backend->playing(once));
    // The device plays at its own pace: wait for the outcome (the one-shot
    // ends, the loop goes on), however long a loaded machine takes.
    while (backend->playing(once))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend->playing(once));
    EXPECT_TRUE(backend->playing(loop));
    backend->stop(loop);
    EXPECT_EQ(backend->voice_count(), 0);
}

}  // namespace
