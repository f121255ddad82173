/*
 * Plays music and sounds through audio sources on this object's children, which are found by index
 * at each call. Music, effects and applause have separate index constants, and the clips come from
 * the component's fields or from the caller. The sliders feed the volumes: changeVolume serves
 * effects and applause, changeMusic_Vol serves music, and both write to the store. A missing
 * source, slider or store is logged and that part of the work is skipped. _instance refers to the
 * first copy created, which is kept when scenes change.
 */
#include "game/audio/SoundManager_Script.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/progress/GameConstants.hpp"

namespace game {

engine::Ref<SoundManager_Script> SoundManager_Script::_instance;

void SoundManager_Script::on_create() {
    // The first copy takes the shared reference; it can meet a second one only because it is kept
    // across loads.
    if (!_instance) {
        _instance.reset(this);
    } else if (_instance.get() != this) {
        // A scene loaded again brought a second copy; the first one stays.
        engine().destroy(game_object());
    }
    engine().keep_across_loads(game_object());
}

// A missing child and a child without an AudioSource end the same way, in a log line and null, so
// callers test the result before using it.
engine::AudioSource* SoundManager_Script::source(int index) const {
    const engine::GameObject* child = game_object().child(static_cast<std::size_t>(index));
    engine::AudioSource* s = child ? child->get_component<engine::AudioSource>() : nullptr;
    if (!s) {
        engine::log_line(fmt::format("SoundManager_Script '{}': child {} has no audio source",
                                     game_object().path(), index));
    }
    return s;
}

// Null only means the value cannot be saved: the volume methods still set their audio sources
// without a store.
engine::Store* SoundManager_Script::store() const {
    engine::Store* s = engine().get<engine::Store>();
    if (!s) {
        engine::log_line(
            fmt::format("SoundManager_Script '{}': no persistent store; the volume is not saved",
                        game_object().path()));
    }
    return s;
}

// Leaves the source's volume alone, unlike playMusic_Sound, so effects and applause keep the level
// changeVolume gave them.
void SoundManager_Script::play_on(int index, const engine::ClipName& clip) {
    if (engine::AudioSource* s = source(index))
        s->play_clip(clip);
}

void SoundManager_Script::playMusic_Sound(const engine::ClipName& clip, float volume) {
    if (engine::AudioSource* s = source(kMusicChild)) {
        s->play_clip(clip);
        // Replaces the level the music slider last set on this source, and is not written to the
        // store.
        s->volume = volume;
    }
}

void SoundManager_Script::gp_Sound_Stop() {
    if (engine::AudioSource* s = source(kMusicChild))
        s->stop();
}

// Names no clip, so what is heard depends on the clip the source already holds.
void SoundManager_Script::gp_Sound_Resume() {
    if (engine::AudioSource* s = source(kMusicChild))
        s->play();
}

void SoundManager_Script::buttonClickSound() {
    play_on(kEffectsChild, buttonClick);
}

void SoundManager_Script::CoinsAddedSound() {
    play_on(kEffectsChild, CoinsAdded);
}

void SoundManager_Script::CoinsAddUpSound() {
    play_on(kEffectsChild, coinAddUp);
}

void SoundManager_Script::PlayWooshSound() {
    play_on(kEffectsChild, wooshSound);
}

void SoundManager_Script::DeathSoundEffect() {
    play_on(kEffectsChild, death);
}

// Uses the applause source and not the effects one, so a button click does not replace the clip
// set here.
void SoundManager_Script::ApplauseSound() {
    play_on(kApplauseChild, applause);
}

void SoundManager_Script::levelFail_Or_CompleteSound(const engine::ClipName& clip) {
    play_on(kApplauseChild, clip);
}

// Silences ApplauseSound as well as the level result clips, since both play on this source.
void SoundManager_Script::levelFail_Or_CompleteSoundOff() {
    if (engine::AudioSource* s = source(kApplauseChild))
        s->stop();
}

void SoundManager_Script::changeVolume() {
    engine::Slider* slider = volumeSilder.get();
    if (!slider) {
        engine::log_line(
            fmt::format("SoundManager_Script '{}': changeVolume without an effects slider",
                        game_object().path()));
        return;
    }
    // Both start at the slider's value, which is what the sources get when there is no store.
    float effects = slider->value;
    float results = slider->value;
    // Written, then read back: what the store holds is what is heard.
    if (engine::Store* st = store()) {
        // One key holds the level for effects and applause alike, so the two cannot be saved
        // apart.
        st->set_float(GameConstants::fxVolume, slider->value);
        // The 0.4 is the fallback for a key the store does not hold. With the slider at 0.7 and
        // the write done, both reads give 0.7.
        effects = st->get_float(GameConstants::fxVolume, 0.4f);
        results = st->get_float(GameConstants::fxVolume, 0.4f);
    }
    if (engine::AudioSource* s = source(kEffectsChild))
        s->volume = effects;
    if (engine::AudioSource* s = source(kApplauseChild))
        s->volume = results;
}

void SoundManager_Script::changeMusic_Vol() {
    engine::Slider* slider = musicSilder.get();
    if (!slider) {
        engine::log_line(
            fmt::format("SoundManager_Script '{}': changeMusic_Vol without a music slider",
                        game_object().path()));
        return;
    }
    // Applied straight from the slider, without the read-back changeVolume does, so the music
    // source is set before the store is even looked up.
    const float v = slider->value;
    if (engine::AudioSource* s = source(kMusicChild))
        s->volume = v;
    if (engine::Store* st = store())
        st->set_float(GameConstants::musicVolume, v);
}

// Sets the slider and touches neither the audio sources nor the store itself; those are changed in
// changeVolume.
void SoundManager_Script::AudioListinerVolume(float value) {
    if (engine::Slider* slider = volumeSilder.get()) {
        slider->set_value(value);
    } else {
        engine::log_line(
            fmt::format("SoundManager_Script '{}': AudioListinerVolume without an effects slider",
                        game_object().path()));
    }
}

// The strings are the keys these fields go by in data, so their spelling has to stay as it is:
// changing "volumeSilder" would leave the slider unset wherever the old key is used.
void SoundManager_Script::fields(engine::Fields& f) {
    f("volumeSilder", volumeSilder);
    f("musicSilder", musicSilder);
    f("mmSound", mmSound);
    f("gpSound", gpSound);
    f("ssSound", ssSound);
    f("buttonClick", buttonClick);
    f("CoinsAdded", CoinsAdded);
    f("levelFail", levelFail);
    f("levelComplete", levelComplete);
    f("applause", applause);
    f("coinAddUp", coinAddUp);
    f("death", death);
    f("wooshSound", wooshSound);
}

// Makes these methods callable by name. playMusic_Sound and levelFail_Or_CompleteSound, which take
// a clip, are not among them, so code has to call them directly.
void SoundManager_Script::register_type(engine::ComponentRegistry& registry) {
    registry.add<SoundManager_Script>("SoundManager_Script")
        .op("gp_Sound_Stop", &SoundManager_Script::gp_Sound_Stop)
        .op("gp_Sound_Resume", &SoundManager_Script::gp_Sound_Resume)
        .op("buttonClickSound", &SoundManager_Script::buttonClickSound)
        .op("CoinsAddedSound", &SoundManager_Script::CoinsAddedSound)
        .op("CoinsAddUpSound", &SoundManager_Script::CoinsAddUpSound)
        .op("PlayWooshSound", &SoundManager_Script::PlayWooshSound)
        .op("DeathSoundEffect", &SoundManager_Script::DeathSoundEffect)
        .op("ApplauseSound", &SoundManager_Script::ApplauseSound)
        .op("levelFail_Or_CompleteSoundOff", &SoundManager_Script::levelFail_Or_CompleteSoundOff)
        .op("changeVolume", &SoundManager_Script::changeVolume)
        .op("changeMusic_Vol", &SoundManager_Script::changeMusic_Vol)
        .op("AudioListinerVolume", &SoundManager_Script::AudioListinerVolume);
}

// The static reference outlives an engine; once it is emptied, the next copy to run on_create
// becomes the shared one.
void SoundManager_Script::reset_statics() {
    _instance.reset();
}

}  // namespace game
