#pragma once
// The audio backend: where voices actually sound. The AudioSystem starts,
// updates and stops voices for the sources; the backend only plays them.
//   NullAudioBackend  headless runs and tests: voices advance with real frame
//                     time, nothing is heard.
//   SdlAudioBackend   (engine_audio_sdl) the sound card, through the Mixer.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"

namespace engine {

using VoiceId = std::int32_t;  // ids start at 1; -1 and 0 are never voices

// What a voice sounds like right now. Volume is the final gain (the source's
// volume, mute and distance attenuation already applied).
struct VoiceParams {
    float volume = 1.0f;  // 0 .. 1
    float pitch = 1.0f;   // playback rate, 0 .. 3
    float pan = 0.0f;     // -1 left .. +1 right
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `clip` from its first frame; returns the new voice.
    virtual VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
    virtual void update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    // False once a non-looping voice has played to its end, or after stop().
    virtual bool playing(VoiceId voice) const = 0;
    // Seconds into the clip (at pitch 1 scale: clip time, not wall time).
    virtual double position(VoiceId voice) const = 0;
    // Paused: nothing advances and nothing is heard. Muted: voices advance
    // silently.
    virtual void set_paused(bool paused) = 0;
    virtual void set_muted(bool muted) = 0;
    // Called at the end of each frame with the real (unscaled) frame time.
    // Voices started during that frame are not advanced by it.
    virtual void advance(double /*real_seconds*/) {}
    virtual int voice_count() const = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void update(VoiceId voice, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void set_paused(bool paused) override { paused_ = paused; }
    void set_muted(bool muted) override { muted_ = muted; }
    void advance(double real_seconds) override;
    int voice_count() const override { return static_cast<int>(voices_.size()); }

    bool paused() const { return paused_; }
    bool muted() const { return muted_; }
    // The parameters a voice last received (nullptr when it is not playing).
    const VoiceParams* params(VoiceId voice) const;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double seconds = 0.0;
        bool fresh = true;  // started since the last advance: not advanced yet
    };
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace engine
