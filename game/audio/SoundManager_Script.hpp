#pragma once
// The one global sound player. It lives on an object of the first scene that
// holds it and survives every later load; everything else reaches it through
// `_instance`. Child 0 plays music, child 2 interface effects, child 3 applause
// and level results (child 1 is not used): the indices are part of the
// interface, other code addresses the children by them too. Callers pick the
// moment, the clip and (for music) the volume; the manager decides nothing.
//
// The two volume settings live in the persistent store under
// GameConstants::fxVolume ("savedVolume", float, read back with default 0.4)
// and GameConstants::musicVolume ("savedMusicVolume", float, written only).
// Neither is applied at start-up: the sources keep their authored volumes
// until a slider moves.
#include <cstdint>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class ComponentRegistry;
class Slider;
class Store;
}  // namespace engine

namespace game {

class SoundManager_Script : public engine::Component {
public:
    // The single live manager; empty until the first one is created.
    static engine::Ref<SoundManager_Script> _instance;

    // The menu scene's sliders, assigned by the menu controller each time the
    // menu scene starts; empty while the gameplay scene runs.
    engine::Ref<engine::Slider> volumeSilder;
    engine::Ref<engine::Slider> musicSilder;

    // Clips, authored on the object.
    engine::ClipName mmSound;        // main-menu music
    engine::ClipName gpSound;        // gameplay music
    engine::ClipName ssSound;        // level-selection music
    engine::ClipName buttonClick;    // button click
    engine::ClipName CoinsAdded;     // coins credited
    engine::ClipName levelFail;      // level failed
    engine::ClipName levelComplete;  // level complete
    engine::ClipName applause;       // applause
    engine::ClipName coinAddUp;      // one tick of a counting coin total
    engine::ClipName death;          // a passenger character struck down
    engine::ClipName wooshSound;     // panel slide-in whoosh

    // Child indices of the sources.
    static constexpr int kMusicChild = 0;
    static constexpr int kEffectsChild = 2;
    static constexpr int kApplauseChild = 3;

    // Music source: set the clip, start it, then set the given volume.
    void playMusic_Sound(const engine::ClipName& clip, float volume);
    void gp_Sound_Stop();
    // Starts the current music clip again, from its beginning.
    void gp_Sound_Resume();

    // Effects source: each one cuts off the effect before it.
    void buttonClickSound();
    void CoinsAddedSound();
    void CoinsAddUpSound();
    void PlayWooshSound();
    void DeathSoundEffect();

    // Applause source.
    void ApplauseSound();
    void levelFail_Or_CompleteSound(const engine::ClipName& clip);
    void levelFail_Or_CompleteSoundOff();

    // Slider handlers (the menu controller forwards its ChangeVolume and
    // ChangeMusic to these).
    void changeVolume();
    void changeMusic_Vol();
    // Sets the effects slider to `value` (as if the player moved it).
    void AudioListinerVolume(float value);

    // The audio source on child `index`, or nullptr (logged) when the object
    // was authored without it.
    engine::AudioSource* source(int index) const;

    void on_create() override;
    void fields(engine::Fields& f) override;

    // "SoundManager_Script" with its operations, for scene files and buttons.
    static void register_type(engine::ComponentRegistry& registry);
    // Empties `_instance` (between test runs).
    static void reset_statics();

private:
    void play_on(int index, const engine::ClipName& clip);
    engine::Store* store() const;
};

}  // namespace game
