#pragma once
// An audio source: plays one clip at a time (a new clip cuts off the last) with
// a volume, pitch, mute and loop. Where the sound goes is the AudioBackend's
// business: the null backend records what played (headless runs, tests); the
// SDL backend mixes it to the sound card.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace engine {

class AudioSource : public Component {
public:
    // Authored.
    ClipName clip;
    float volume = 1.0f;  // 0 .. 1
    float pitch = 1.0f;   // playback rate
    bool mute = false;
    bool loop = false;
    bool play_on_awake = false;
    bool spatial = false;  // panned and attenuated by position when true

    void play();
    void play_clip(const ClipName& c);  // sets `clip` then plays
    void play_one_shot(const ClipName& c, float volume_scale = 1.0f);
    void stop();
    bool is_playing() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void fields(Fields& f) override;

    // Backend bookkeeping: the voice this source plays on (-1 none).
    int voice = -1;
};

}  // namespace engine
