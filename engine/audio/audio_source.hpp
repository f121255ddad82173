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
    // Spatial rolloff, metres from the listener: full level up to min_distance,
    // inverse-distance beyond it, fading to silence at max_distance.
    float min_distance = 1.0f;
    float max_distance = 500.0f;

    void play();
    void play_clip(const ClipName& c);  // sets `clip` then plays
    // Plays `c` on a voice of its own: it does not cut off `clip` nor another
    // one-shot, and it ends by itself. stop() ends it too.
    void play_one_shot(const ClipName& c, float volume_scale = 1.0f);
    void stop();
    // True while `clip` or a one-shot of this source is sounding (or paused by
    // the global pause).
    bool is_playing() const;
    // Seconds into `clip` (0 when not playing).
    double time() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void fields(Fields& f) override;

    // Backend bookkeeping: the voice this source plays on (-1 none).
    int voice = -1;
};

// Where spatial sources are heard from: the first active listener found (the
// camera's object, usually). Without one, spatial sources play centred, at
// full level.
class AudioListener : public Component {};

class ComponentRegistry;
// Registers AudioSource ("AudioSource": Play, Stop) and AudioListener.
void register_audio_components(ComponentRegistry& registry);

}  // namespace engine
