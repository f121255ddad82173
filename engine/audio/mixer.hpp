#pragma once
// The software mixer behind the SDL backend: any number of voices mixed to
// interleaved stereo float at a fixed output rate, with linear-interpolation
// resampling (clip rate and pitch), volume, balance pan and looping. Not
// thread-safe: the SDL backend holds the device lock around every call.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

class Mixer {
public:
    explicit Mixer(int output_rate = 44100) : output_rate_(output_rate) {}

    VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
    void update(VoiceId voice, const VoiceParams& params);
    void stop(VoiceId voice);
    bool playing(VoiceId voice) const;
    double position(VoiceId voice) const;
    void set_paused(bool paused) { paused_ = paused; }
    void set_muted(bool muted) { muted_ = muted; }
    int voice_count() const { return static_cast<int>(voices_.size()); }
    int output_rate() const { return output_rate_; }

    // Writes `frames` stereo frames (2 * frames floats, left first) to `out`,
    // each in [-1, 1]; finished voices are dropped.
    void mix(float* out, int frames);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double frame = 0.0;  // read position in clip frames
        bool done = false;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;

    int output_rate_;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace engine
