#pragma once
// The audio system of one engine: owns the backend and the clip cache, starts
// voices for AudioSources and keeps them in step with their sources (volume,
// pitch, mute, position) once a frame. Clips are WAV files named by asset
// name: "coins" is <asset root>/audio/coins.wav.
//
// Every play is written to the event log as {"kind":"sound","source":<object
// path>,"clip":<name>} so headless runs and tests can see what was heard.
//
// One AudioSystem per engine, found with AudioSystem::of(engine). It must be
// destroyed before its engine (like every System).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AudioSystem final : public System {
public:
    // nullptr backend: a NullAudioBackend.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr,
                         std::string asset_root = "assets");
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system registered for `engine`, or nullptr.
    static AudioSystem* of(const Engine& engine);

    Engine& engine() const { return engine_; }
    AudioBackend& backend() const { return *backend_; }

    // The folder that holds audio/<name>.wav. Changing it forgets loaded clips.
    void set_asset_root(std::string root);
    const std::string& asset_root() const { return asset_root_; }

    // The clip named `name`, loaded on first use and cached. nullptr when it
    // cannot be loaded; the reason is logged once per name.
    std::shared_ptr<const AudioClip> clip(const std::string& name);
    // Loads without the cache or the log: false with the reason in `error`.
    bool load_clip(const std::string& name, std::shared_ptr<const AudioClip>& out,
                   std::string& error) const;
    // Adds a clip made in memory (it shadows a file of the same name).
    void add_clip(AudioClip clip);
    void forget_clips() { clips_.clear(); }
    // The file a clip name maps to, or empty (with `error`) for a name that is
    // not a plain relative asset name ("a/b" is fine; "../x", "/x" are not).
    std::string clip_path(const std::string& name, std::string& error) const;

    // The global switches: paused (advert overlay up, window lost focus)
    // freezes every voice; muted keeps them running in silence.
    void set_paused(bool paused);
    bool paused() const { return paused_; }
    void set_muted(bool muted);
    bool muted() const { return muted_; }

    // Used by AudioSource.
    void play(AudioSource& source);
    void play_one_shot(AudioSource& source, const ClipName& clip, float volume_scale);
    void stop(AudioSource& source);
    bool is_playing(const AudioSource& source) const;
    double time(const AudioSource& source) const;

    // The voice parameters `source` has now (listener, rolloff, mute applied).
    VoiceParams params_for(const AudioSource& source, float volume_scale = 1.0f) const;

    void end_frame() override;

private:
    struct OneShot {
        Ref<AudioSource> source;
        VoiceId voice;
        float volume_scale;
    };
    std::shared_ptr<const AudioClip> clip_for(const AudioSource& source, const ClipName& name);
    void track(AudioSource& source);
    AudioListener* find_listener() const;

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::string asset_root_;
    bool registered_ = false;
    bool paused_ = false;
    bool muted_ = false;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    struct Playing {
        Ref<AudioSource> source;
        VoiceId voice;  // kept here too: a source freed without on_destroy still stops
    };
    std::vector<Playing> playing_;
    std::vector<OneShot> one_shots_;
    // The listener found for this frame's spatial sources (refreshed in end_frame).
    Ref<AudioListener> listener_;
};

}  // namespace engine
