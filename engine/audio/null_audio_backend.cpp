/*
 * Simulates playback without sound by keeping a clock for each voice. A voice counts as playing
 * for as long as it is in the map; advance() moves the clocks by real time scaled by pitch and
 * erases voices that reach their clip's end.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/audio_backend.hpp"

namespace engine {

VoiceId NullAudioBackend::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    const VoiceId id = next_;
    next_ = next_ == INT32_MAX ? 1 : next_ + 1;
    voices_[id] = Voice{std::move(clip), params, 0.0, true};
    return id;
}

void NullAudioBackend::update(VoiceId voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.params = params;
}

void NullAudioBackend::stop(VoiceId voice) {
    voices_.erase(voice);
}

bool NullAudioBackend::playing(VoiceId voice) const {
    return voices_.count(voice) != 0;
}

double NullAudioBackend::position(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.seconds;
}

const VoiceParams* NullAudioBackend::params(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second.params;
}

void NullAudioBackend::advance(double real_seconds) {
    // Written as a negation so that NaN is rejected too.
    if (paused_ || !(real_seconds > 0.0))
        return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // The first advance after a start is skipped, since that delta covers time from before the
        // voice began.
        if (v.fresh) {
            v.fresh = false;
            ++it;
            continue;
        }
        const double length = v.clip ? v.clip->duration() : 0.0;
        v.seconds += real_seconds * std::clamp(v.params.pitch, 0.0f, 3.0f);
        if (v.seconds >= length) {
            // A missing or empty clip has length 0 and ends here even when looping, which also
            // avoids fmod by zero. Otherwise 2.25 s into a 2 s loop becomes 0.25.
            if (v.params.loop && length > 0.0) {
                v.seconds = std::fmod(v.seconds, length);
            } else {
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace engine
