/*
 * Sums the active voices into one stereo block, resampling each clip to the output rate. A voice's
 * read position moves only inside mix(), which marks voices that reach their end and removes them
 * after the loop; stop() removes one at once. Parameters are clamped where they are used, so
 * update() stores them as given.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

VoiceId Mixer::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    const VoiceId id = next_;
    // Ids wrap back to 1, so 0 and negatives are never handed out; AudioSystem treats those as no
    // voice.
    next_ = next_ == INT32_MAX ? 1 : next_ + 1;
    // Starting as done keeps mix() from dereferencing a null clip or taking fmod by a zero length.
    const bool empty = !clip || clip->frames() == 0;
    voices_.push_back(Voice{id, std::move(clip), params, 0.0, empty});
    return id;
}

Mixer::Voice* Mixer::find(VoiceId id) {
    for (auto& v : voices_) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
    for (auto& v : voices_) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

void Mixer::update(VoiceId voice, const VoiceParams& params) {
    if (Voice* v = find(voice))
        v->params = params;
}

void Mixer::stop(VoiceId voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

bool Mixer::playing(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && !v->done;
}

double Mixer::position(VoiceId voice) const {
    const Voice* v = find(voice);
    return (v && v->clip && v->clip->sample_rate > 0) ? v->frame / v->clip->sample_rate : 0.0;
}

void Mixer::mix(float* out, int frames) {
    // Cleared before the pause test, so a paused mixer outputs silence instead of old buffer
    // contents.
    std::fill(out, out + 2 * static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    if (paused_ || frames <= 0)
        return;
    for (Voice& v : voices_) {
        if (v.done)
            continue;
        const AudioClip& c = *v.clip;
        const std::size_t length = c.frames();
        // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 steps by
        // 0.5.
        const double step = static_cast<double>(c.sample_rate) / output_rate_ *
                            std::clamp(v.params.pitch, 0.0f, 3.0f);
        // Muting zeroes only the gain; the read position still advances.
        const float gain = muted_ ? 0.0f : std::clamp(v.params.volume, 0.0f, 1.0f);
        // A pan of 0.5 gives left 0.5 and right 1.0 of the gain.
        const float pan = std::clamp(v.params.pan, -1.0f, 1.0f);
        // Balance: the centre keeps full level on both sides.
        const float left = gain * std::min(1.0f, 1.0f - pan);
        const float right = gain * std::min(1.0f, 1.0f + pan);
        const float* s = c.samples.data();
        const bool stereo = c.channels == 2;
        for (int i = 0; i < frames; ++i) {
            if (v.frame >= static_cast<double>(length)) {
                if (!v.params.loop) {
                    v.done = true;
                    break;
                }
                // Keeps the fraction so loops do not drift: at length 100, frame 100.5 becomes
                // 0.5.
                v.frame = std::fmod(v.frame, static_cast<double>(length));
            }
            const auto i0 = static_cast<std::size_t>(v.frame);
            const float t = static_cast<float>(v.frame - static_cast<double>(i0));
            std::size_t i1 = i0 + 1;
            // The last frame blends into the first when looping, otherwise it holds its own value.
            if (i1 >= length)
                i1 = v.params.loop ? 0 : i0;
            float l, r;
            if (stereo) {
                l = s[2 * i0] + (s[2 * i1] - s[2 * i0]) * t;
                r = s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * t;
            } else {
                l = r = s[i0] + (s[i1] - s[i0]) * t;
            }
            out[2 * i] += l * left;
            out[2 * i + 1] += r * right;
            v.frame += step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
