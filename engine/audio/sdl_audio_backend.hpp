#pragma once
// The sound-card backend: an SDL2 audio device (44.1 kHz stereo float) fed by
// the Mixer from SDL's audio thread. Every call from the game takes the device
// lock, so the mixer is only ever touched by one thread at a time.
#include <memory>
#include <string>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/mixer.hpp"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the default output device (initialising SDL's audio subsystem if
    // needed). nullptr with `error` set when there is no usable device; the
    // caller then falls back to a NullAudioBackend.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;

    VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void update(VoiceId voice, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void set_paused(bool paused) override;
    void set_muted(bool muted) override;
    int voice_count() const override;

    int output_rate() const { return mixer_.output_rate(); }

private:
    SdlAudioBackend() = default;
    static void callback(void* self, unsigned char* stream, int len);

    unsigned device_ = 0;
    bool owns_subsystem_ = false;
    // SDL converts to the device's own format: the mixer always sees 44.1 kHz.
    Mixer mixer_{44100};
};

}  // namespace engine
