/*
 * Turns play requests from sources into backend voices and keeps those voices matched to their
 * sources. A clip name is checked, mapped to a path, decoded and cached, then started with
 * parameters computed from the source and the current listener. Main voices and one-shots are
 * tracked in separate lists, and end_frame drops the finished or orphaned ones before it pushes
 * fresh parameters to the rest. The listener has to be looked up before parameters are computed,
 * or spatial sources come out centred at full level.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// The systems alive now, by engine. Engines are few; a vector is plenty.
std::vector<std::pair<const Engine*, AudioSystem*>>& systems() {
    static std::vector<std::pair<const Engine*, AudioSystem*>> list;
    return list;
}

bool plain_segment_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ' ';
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend,
                         std::string asset_root)
    : engine_(engine),
      backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()),
      asset_root_(std::move(asset_root)) {
    if (of(engine)) {
        log_line(
            "audio: a second AudioSystem for one engine is ignored; sources keep using "
            "the first");
    } else {
        systems().emplace_back(&engine, this);
        registered_ = true;
    }
    engine_.add_system(*this);
}

AudioSystem::~AudioSystem() {
    engine_.remove_system(*this);
    // Sources can outlive the system, and a leftover id could match an unrelated voice in a later
    // backend. One-shot ids live only in this object, so they need no reset.
    for (auto& p : playing_) {
        if (AudioSource* s = p.source.get())
            s->voice = -1;
    }
    if (registered_) {
        auto& list = systems();
        std::erase_if(list, [&](const auto& entry) { return entry.second == this; });
    }
}

AudioSystem* AudioSystem::of(const Engine& engine) {
    for (const auto& [e, s] : systems()) {
        if (e == &engine)
            return s;
    }
    return nullptr;
}

void AudioSystem::set_asset_root(std::string root) {
    asset_root_ = std::move(root);
    clips_.clear();
}

std::string AudioSystem::clip_path(const std::string& name, std::string& error) const {
    if (name.empty() || name.size() > 200) {
        error = fmt::format("clip name '{}' is empty or too long", name);
        return {};
    }
    std::size_t start = 0;
    // The `<=` lets a trailing slash produce one last empty segment: for "a/" start reaches 2, the
    // size, and the name is refused. For "a" start goes from 0 to 2, past the size, and the loop
    // ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view seg(name.data() + start, end - start);
        // Dots are refused only as whole segments, so "../x" fails while "a..b" passes.
        // Backslashes and colons fail the character test.
        if (seg.empty() || seg == "." || seg == ".." ||
            !std::all_of(seg.begin(), seg.end(), plain_segment_char)) {
            error = fmt::format(
                "clip name '{}' is not a plain asset name (letters, digits, '_', '-', '.', "
                "' ' and '/' between parts)",
                name);
            return {};
        }
        start = end + 1;
    }
    // Without the "." an empty root would give "/audio/coins.wav", an absolute path.
    return fmt::format("{}/audio/{}.wav", asset_root_.empty() ? "." : asset_root_, name);
}

bool AudioSystem::load_clip(const std::string& name, std::shared_ptr<const AudioClip>& out,
                            std::string& error) const {
    const std::string path = clip_path(name, error);
    if (path.empty())
        return false;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    if (!load_wav_file(path, *clip, error))
        return false;
    out = std::move(clip);
    return true;
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end())
        return it->second;
    std::shared_ptr<const AudioClip> loaded;
    std::string error;
    if (!load_clip(name, loaded, error))
        log_line(fmt::format("audio: clip '{}' not loaded: {}", name, error));
    // The null entry stays until add_clip replaces it or the cache is cleared, so a file that
    // appears later is not picked up before then.
    clips_[name] = loaded;  // a failure is remembered so it is logged once
    return loaded;
}

void AudioSystem::add_clip(AudioClip clip) {
    // Copied before the move below, which takes the clip's own name with it.
    std::string name = clip.name;
    clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

void AudioSystem::set_paused(bool paused) {
    paused_ = paused;
    backend_->set_paused(paused);
}

void AudioSystem::set_muted(bool muted) {
    muted_ = muted;
    backend_->set_muted(muted);
}

std::shared_ptr<const AudioClip> AudioSystem::clip_for(const AudioSource& source,
                                                       const ClipName& name) {
    const std::string where = source.game_object().path();
    if (name.empty()) {
        log_line(fmt::format("audio: '{}' was asked to play but has no clip", where));
        return nullptr;
    }
    // Tested before the cache lookup, so a disabled source never causes a file to be read.
    if (!source.is_active_and_enabled()) {
        log_line(
            fmt::format("audio: '{}' cannot play '{}': the source is disabled or its "
                        "object inactive",
                        where, name.name));
        return nullptr;
    }
    return clip(name.name);
}

// Keeps at most one entry per source. A replay must rewrite the stored id, or end_frame would see
// a mismatch, drop the entry and leave the new voice without updates.
void AudioSystem::track(AudioSource& source) {
    for (auto& p : playing_) {
        if (p.source.get() == &source) {
            p.voice = source.voice;
            return;
        }
    }
    playing_.push_back({Ref<AudioSource>(&source), source.voice});
}

void AudioSystem::play(AudioSource& source) {
    // The old voice is cut before the clip is looked up, so a play that then fails still leaves
    // the source's main voice silent.
    if (source.voice > 0) {
        backend_->stop(source.voice);
        source.voice = -1;
    }
    auto c = clip_for(source, source.clip);
    if (!c)
        return;
    // params_for reads listener_, which end_frame clears when nothing spatial is sounding, so it
    // is looked up again before the voice starts.
    listener_.reset(source.spatial ? find_listener() : nullptr);
    source.voice = backend_->start(std::move(c), params_for(source));
    track(source);
    engine_.events().emit("sound",
                          {{"source", source.game_object().path()}, {"clip", source.clip.name}});
}

void AudioSystem::play_one_shot(AudioSource& source, const ClipName& name, float volume_scale) {
    auto c = clip_for(source, name);
    if (!c)
        return;
    listener_.reset(source.spatial ? find_listener() : nullptr);
    VoiceParams p = params_for(source, volume_scale);
    // params_for copies the source's loop flag; a looping one-shot would never end by itself.
    p.loop = false;
    one_shots_.push_back(
        {Ref<AudioSource>(&source), backend_->start(std::move(c), p), volume_scale});
    engine_.events().emit(
        "sound",
        {{"source", source.game_object().path()}, {"clip", name.name}, {"one_shot", true}});
}

void AudioSystem::stop(AudioSource& source) {
    if (source.voice > 0) {
        backend_->stop(source.voice);
        source.voice = -1;
    }
    std::erase_if(one_shots_, [&](const OneShot& o) {
        if (o.source.get() != &source)
            return false;
        backend_->stop(o.voice);
        return true;
    });
}

// The backend is asked as well because a finished voice keeps its id in the source until the next
// end_frame.
bool AudioSystem::is_playing(const AudioSource& source) const {
    if (source.voice > 0 && backend_->playing(source.voice))
        return true;
    return std::any_of(one_shots_.begin(), one_shots_.end(), [&](const OneShot& o) {
        return o.source.get() == &source && backend_->playing(o.voice);
    });
}

double AudioSystem::time(const AudioSource& source) const {
    return (source.voice > 0 && backend_->playing(source.voice)) ? backend_->position(source.voice)
                                                                 : 0.0;
}

AudioListener* AudioSystem::find_listener() const {
    for (AudioListener* l : engine_.find_objects_of_type<AudioListener>()) {
        if (l->is_active_and_enabled())
            return l;
    }
    return nullptr;
}

VoiceParams AudioSystem::params_for(const AudioSource& source, float volume_scale) const {
    VoiceParams p;
    p.loop = source.loop;
    // std::clamp lets NaN through, hence the finite checks: a bad pitch plays at normal rate, a
    // bad volume or scale is silent.
    p.pitch = std::isfinite(source.pitch) ? std::clamp(source.pitch, 0.0f, 3.0f) : 1.0f;
    float gain = std::isfinite(source.volume) ? std::clamp(source.volume, 0.0f, 1.0f) : 0.0f;
    gain *= std::isfinite(volume_scale) ? std::clamp(volume_scale, 0.0f, 1.0f) : 0.0f;
    if (source.mute)
        gain = 0.0f;
    const AudioListener* listener = listener_.get();
    if (source.spatial && listener) {
        const Transform& lt = listener->game_object().transform();
        const Vec3 offset = source.game_object().transform().position() - lt.position();
        // Rotates the offset into the listener's own axes, so local.x / d runs from -1 (left) to 1
        // (right) whichever way the listener faces.
        const Vec3 local = glm::inverse(lt.rotation()) * offset;
        const float d = glm::length(local);
        p.pan = d > 1e-4f ? std::clamp(local.x / d, -1.0f, 1.0f) : 0.0f;
        // The floor on lo and hi >= lo keep the rolloff's divisors above zero: when hi equals lo,
        // every distance takes one of the full or silent cases.
        const float lo = std::max(source.min_distance, 1e-3f);
        const float hi = std::max(source.max_distance, lo);
        if (d >= hi) {
            gain = 0.0f;
        } else if (d > lo) {
            // With min 1, max 500 and d = 10 the factor is (1 / 10) * (490 / 499), about 0.098. It
            // is 1 at lo and reaches 0 at hi, so there is no jump at either end.
            gain *= (lo / d) * (hi - d) / (hi - lo);
        }
    }
    p.volume = gain;
    return p;
}

void AudioSystem::end_frame() {
    // Advanced first, so voices that run out in this step are dropped by the sweeps below. The
    // unscaled delta keeps sound independent of game time scale.
    backend_->advance(engine_.time().unscaled_delta);
    bool any_spatial = false;
    std::erase_if(playing_, [&](Playing& p) {
        AudioSource* s = p.source.get();
        // Catches a source that is gone or whose voice was stopped or changed since tracking. The
        // id may already be stopped; the Mixer and the null backend both ignore unknown ids.
        if (!s || s->voice != p.voice) {
            backend_->stop(p.voice);
            return true;
        }
        if (!backend_->playing(s->voice)) {
            s->voice = -1;
            return true;
        }
        any_spatial = any_spatial || s->spatial;
        return false;
    });
    std::erase_if(one_shots_, [&](OneShot& o) {
        AudioSource* s = o.source.get();
        if (!s || !backend_->playing(o.voice)) {
            backend_->stop(o.voice);
            return true;
        }
        any_spatial = any_spatial || s->spatial;
        return false;
    });
    // Looked up once for the whole frame, and only if a surviving voice is spatial. The sweeps
    // have removed entries with dead sources, so the loops below dereference without a check.
    listener_.reset(any_spatial ? find_listener() : nullptr);
    for (auto& p : playing_) {
        AudioSource& s = *p.source.get();
        backend_->update(s.voice, params_for(s));
    }
    for (auto& o : one_shots_) {
        VoiceParams p = params_for(*o.source.get(), o.volume_scale);
        p.loop = false;
        backend_->update(o.voice, p);
    }
}

}  // namespace engine
