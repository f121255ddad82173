/*
 * Passes each play, stop and query on a source to the AudioSystem registered for its engine, which
 * does the real work. The play calls log a line when there is no such system, while stop and the
 * queries quietly do nothing or answer false or 0. Enabling a source can start its clip; disabling
 * or destroying it ends its voice and its one-shots.
 */
#include "engine/audio/audio_source.hpp"

#include <fmt/format.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace engine {

namespace {

AudioSystem* system_for(const AudioSource& source, const char* what) {
    AudioSystem* sys = AudioSystem::of(source.engine());
    if (!sys) {
        log_line(fmt::format("audio: '{}' cannot {}: this engine has no AudioSystem",
                             source.game_object().path(), what));
    }
    return sys;
}

}  // namespace

void AudioSource::play() {
    if (AudioSystem* sys = system_for(*this, "play"))
        sys->play(*this);
}

void AudioSource::play_clip(const ClipName& c) {
    // Assigned first because AudioSystem::play reads the name from the source; it stays assigned
    // even if the clip fails to load.
    clip = c;
    play();
}

void AudioSource::play_one_shot(const ClipName& c, float volume_scale) {
    if (AudioSystem* sys = system_for(*this, "play a one-shot"))
        sys->play_one_shot(*this, c, volume_scale);
}

void AudioSource::stop() {
    // Quiet when there is no system: stopping nothing is not an error.
    if (AudioSystem* sys = AudioSystem::of(engine()))
        sys->stop(*this);
    // Reset here too, for when there is no system to do it.
    voice = -1;
}

bool AudioSource::is_playing() const {
    AudioSystem* sys = AudioSystem::of(engine());
    return sys && sys->is_playing(*this);
}

double AudioSource::time() const {
    AudioSystem* sys = AudioSystem::of(engine());
    return sys ? sys->time(*this) : 0.0;
}

void AudioSource::on_enable() {
    // An empty clip is skipped because play() would log it.
    if (play_on_awake && !clip.empty())
        play();
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::on_destroy() {
    stop();
}

void AudioSource::fields(Fields& f) {
    f("clip", clip);
    f("volume", volume);
    f("pitch", pitch);
    f("mute", mute);
    f("loop", loop);
    f("play_on_awake", play_on_awake);
    f("spatial", spatial);
    f("min_distance", min_distance);
    f("max_distance", max_distance);
}

void register_audio_components(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
    registry.add<AudioListener>("AudioListener");
}

}  // namespace engine
