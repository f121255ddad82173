/*
 * Synthesizes the game's sounds by arithmetic alone, with no recorded samples. A clip function
 * starts from a silent mono buffer, mixes tones and filtered noise into it, scales the result to a
 * set peak, fades the ends unless the clip loops, and wraps it as an AudioClip. The catalogue ties
 * names to these functions, and rendering runs one and stamps its name on the clip. Filters,
 * running phases and noise generators live inside one call and advance sample by sample, so the
 * order in which samples and random values are drawn is part of the sound.
 */
#include "tools/synth/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace synth {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// --- Building blocks -------------------------------------------------------------------

// xorshift32: the same noise on every machine.
class Noise {
public:
    // Shifts and xors would keep a zero state at zero for ever, so seed 0 becomes 1.
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    float next() {  // uniform in [-1, 1)
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // The top 24 bits fit a float exactly. 8388608 is 2^23, so they map to -1 up to just under
        // 1.
        return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
    }
    // Takes one step of the same generator, so adding or removing a draw changes all that follow
    // it.
    float uniform(float lo, float hi) { return lo + (next() * 0.5f + 0.5f) * (hi - lo); }

private:
    std::uint32_t s_;
};

using Buffer = std::vector<float>;

Buffer silence(double seconds) {
    return Buffer(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f);
}

// Serves for positions and lengths alike, with the same rounding as silence. Seconds must not be
// negative, as the result is unsigned.
std::size_t at(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// Equal temperament, A4 = 440 Hz, MIDI note numbers.
double note_hz(int midi) {
    // Twelve semitones double the pitch: note 81 gives 440 * 2 = 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

enum class Wave { Sine, Triangle, Square, Saw };

// Only the fraction of the phase counts, so callers may pass hz * t or a running sum. Square and
// saw peak at 0.6 and 0.7 against 1 for the others, so equal gains don't give equal peaks.
float osc(Wave w, double phase) {  // phase in cycles
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTau * p));
        case Wave::Triangle:
            // Climbs from -1 to 1 in the first half cycle and falls back in the second; 0.25 and
            // 0.75 both give 0.
            return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case Wave::Square:
            return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Saw:
            return static_cast<float>(2.0 * p - 1.0) * 0.7f;
    }
    return 0.0f;
}

// One-pole low-pass; `hz` the corner frequency.
class LowPass {
public:
    explicit LowPass(double hz) { set(hz); }
    // The share of the gap to the input that is closed at each sample. It nears 1 as hz rises, and
    // the output then follows the input closely.
    void set(double hz) { a_ = static_cast<float>(1.0 - std::exp(-kTau * hz / kRate)); }
    // Keeps its last output as state, so samples have to be fed once each and in order.
    float operator()(float x) { return y_ += a_ * (x - y_); }

private:
    float a_ = 1.0f;
    float y_ = 0.0f;
};

// State-variable band-pass (Chamberlin), resonance set by q.
class BandPass {
public:
    BandPass(double hz, double q) { set(hz, q); }
    // Changes only the coefficients and leaves the state alone, so whoosh can call it at every
    // sample without a click. q must not be zero; a larger one damps less and rings longer.
    void set(double hz, double q) {
        // The frequency is held to a sixth of the sample rate, where f_ is 2 * sin(pi / 6) = 1,
        // because this kind of filter turns unstable when tuned too high. At 22050 samples a
        // second the cap is 3675 Hz, so the hats that ask for 6000 and 7000 get that.
        f_ = static_cast<float>(2.0 *
                                std::sin(std::numbers::pi * std::min(hz, kRate / 6.0) / kRate));
        d_ = static_cast<float>(1.0 / q);
    }
    float operator()(float x) {
        // The three steps depend on their order: low_ uses the band of the previous sample, high
        // uses the new low_, and band_ uses that high.
        low_ += f_ * band_;
        const float high = x - low_ - d_ * band_;
        band_ += f_ * high;
        return band_;
    }

private:
    float f_ = 0.1f, d_ = 1.0f, low_ = 0.0f, band_ = 0.0f;
};

// Attack then exponential decay, `decay` the time to fall by 60 dB.
float pluck_env(double t, double attack, double decay) {
    // exp(-6.9) is about 0.001, which is the 60 dB. The fall starts after the attack, so that
    // level is reached at attack + decay.
    if (t < 0.0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-6.9 * (t - attack) / decay));
}

// A held envelope: attack, sustain to `length`, release.
float hold_env(double t, double attack, double length, double release) {
    // length includes the attack, and the release comes on top. With length 0.24 and release 0.06,
    // t = 0.27 gives 1 - 0.03 / 0.06 = 0.5.
    if (t < 0.0 || t > length + release) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    if (t <= length) return 1.0f;
    return static_cast<float>(1.0 - (t - length) / release);
}

// Adds `value(t)` for t in [0, seconds) at `start`. With wrap, the part past
// the end lands at the beginning (loops).
template <class Fn>
void add(Buffer& b, double start, double seconds, Fn&& value, bool wrap = false) {
    // Mixes onto what the buffer already holds. value runs once per sample with t rising from 0,
    // which callers rely on when it carries a filter or a running phase.
    const std::size_t s0 = at(start);
    const std::size_t n = at(seconds);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t k = s0 + i;
        // Without wrap the rest of the sound is cut off at the end of the buffer. With it, index
        // 103 of a 100-sample buffer lands on 3; the buffer must not be empty then.
        if (k >= b.size()) {
            if (!wrap) break;
            k %= b.size();
        }
        b[k] += value(static_cast<double>(i) / kRate);
    }
}

// A tonal note: wave at midi pitch with a pluck envelope.
void note(Buffer& b, double start, int midi, double decay, float gain, Wave w, bool wrap = false,
          double attack = 0.004) {
    // decay is both the time to fall by 60 dB and the length mixed in, so the note is cut when it
    // is close to silent.
    const double hz = note_hz(midi);
    add(
        b, start, decay,
        [&](double t) { return gain * pluck_env(t, attack, decay) * osc(w, hz * t); }, wrap);
}

// A bell-like tone: a sine with a few inharmonic partials.
void bell(Buffer& b, double start, double hz, double decay, float gain) {
    // The upper partials are not whole multiples of hz, which gives the metallic ring. They decay
    // in 0.4 of the time, so the strike is bright and the tail almost a pure tone.
    add(b, start, decay, [&](double t) {
        const float e = pluck_env(t, 0.002, decay);
        const float e2 = pluck_env(t, 0.002, decay * 0.4);
        return gain * (e * static_cast<float>(std::sin(kTau * hz * t)) +
                       0.35f * e2 * static_cast<float>(std::sin(kTau * hz * 2.76 * t)) +
                       0.15f * e2 * static_cast<float>(std::sin(kTau * hz * 5.4 * t)));
    });
}

// Because the loudest sample ends up at peak, gains in the clip functions matter only relative to
// each other, and a mix may go beyond 1 before this.
void normalize(Buffer& b, float peak) {
    float m = 0.0f;
    for (float x : b)
        m = std::max(m, std::abs(x));
    // A silent buffer has no peak to divide by and stays as it is.
    if (m <= 0.0f) return;
    const float g = peak / m;
    for (float& x : b)
        x *= g;
}

// Belongs before normalize, since an offset would count towards the peak, and before fade_ends,
// since shifting the samples later would lift the ends off zero.
void remove_dc(Buffer& b) {
    double sum = 0.0;
    for (float x : b)
        sum += x;
    const auto mean =
        static_cast<float>(sum / static_cast<double>(std::max<std::size_t>(b.size(), 1)));
    for (float& x : b)
        x -= mean;
}

// Short fades at both ends so one-shot clips start and stop without a click.
void fade_ends(Buffer& b, double in_seconds = 0.002, double out_seconds = 0.01) {
    // Capped at the clip's length. The outermost sample at each end is multiplied by 0. Looping
    // clips skip this function, as the dip would be heard at every repeat.
    const std::size_t fi = std::min(at(in_seconds), b.size());
    const std::size_t fo = std::min(at(out_seconds), b.size());
    for (std::size_t i = 0; i < fi; ++i)
        b[i] *= static_cast<float>(i) / static_cast<float>(fi);
    for (std::size_t i = 0; i < fo; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

// The name stays unset here; render fills it in.
engine::AudioClip clip(Buffer b) {
    engine::AudioClip c;
    c.sample_rate = kRate;
    c.channels = 1;
    c.samples = std::move(b);
    return c;
}

// --- Music loops -----------------------------------------------------------------------

struct Song {
    // A bar is four beats, so at 120 it lasts 2 s and four chords make a loop of 8 s.
    double bpm;
    std::vector<std::vector<int>> chords;  // one chord a bar, MIDI notes, root first
    Wave lead;
    int arp_steps;  // arpeggio notes per beat
    // Also switches the bass from sine quarter notes to saw eighths.
    bool drums;
    // Feeds the percussion noise only; the notes don't depend on it.
    std::uint32_t seed;
};

// The buffer holds exactly one bar per chord and every part is added with wrap. Tails from the
// last bar therefore sound over the first, just as they would when the loop repeats.
Buffer render_song(const Song& s) {
    const double beat = 60.0 / s.bpm;
    const double bar = 4 * beat;
    Buffer b = silence(bar * static_cast<double>(s.chords.size()));
    Noise noise(s.seed);
    for (std::size_t c = 0; c < s.chords.size(); ++c) {
        const auto& chord = s.chords[c];
        const double t0 = bar * static_cast<double>(c);
        // Bass: the root an octave down, on every beat (8ths when driving).
        const int bass_steps = s.drums ? 8 : 4;
        for (int i = 0; i < bass_steps; ++i) {
            // Each note rings for 1.6 steps, so neighbours overlap and the line has no gaps. A
            // root of 60 plays as 48.
            note(b, t0 + i * bar / bass_steps, chord[0] - 12, bar / bass_steps * 1.6, 0.34f,
                 s.drums ? Wave::Saw : Wave::Sine, true);
        }
        // Pad: the chord held softly through the bar.
        for (int n : chord) {
            const double hz = note_hz(n);
            add(
                b, t0, bar + 0.3,
                [&](double t) {
                    // Two triangles 0.3 per cent apart beat slowly: at 440 Hz they differ by 1.32
                    // Hz. The release ends 0.25 s into the next bar, just as that bar's pad
                    // finishes its attack, so the chords crossfade.
                    return 0.05f * hold_env(t, 0.25, bar - 0.05, 0.3) *
                           (osc(Wave::Triangle, hz * t) + osc(Wave::Triangle, hz * 1.003 * t));
                },
                true);
        }
        // Arpeggio up and down the chord, an octave up.
        const int steps = 4 * s.arp_steps;
        // Starts over with each chord, so a bar of 8 steps plays the six entries and then the
        // first two again.
        const int pattern[] = {0, 1, 2, 3, 2, 1};
        for (int i = 0; i < steps; ++i) {
            // For a triad, index 3 is one past the chord and becomes the root two octaves up. {60,
            // 64, 67} thus runs 72, 76, 79, 84, 79, 76.
            const int idx = pattern[i % 6] % static_cast<int>(chord.size() + 1);
            const int midi = idx < static_cast<int>(chord.size()) ? chord[idx] + 12 : chord[0] + 24;
            note(b, t0 + i * beat / s.arp_steps, midi, 0.35, 0.16f, s.lead, true);
        }
        if (s.drums) {
            for (int i = 0; i < 4; ++i) {
                const double tb = t0 + i * beat;
                // Kick: a fast downward sweep.
                add(
                    b, tb, 0.18,
                    [&](double t) {
                        const double f = 45.0 + 110.0 * std::exp(-t * 30.0);
                        return 0.5f * pluck_env(t, 0.001, 0.18) *
                               static_cast<float>(std::sin(kTau * f * t));
                    },
                    true);
                // Snare on 2 and 4; hats on the off-beats.
                if (i % 2 == 1) {
                    // A new filter for each hit keeps the ringing of the last one out. The noise
                    // runs on, so hits differ slightly.
                    BandPass bp(1800, 0.8);
                    add(
                        b, tb, 0.16,
                        [&](double t) {
                            return 0.35f * pluck_env(t, 0.001, 0.16) * bp(noise.next());
                        },
                        true);
                }
                BandPass hat(6000, 1.5);
                add(
                    b, tb + beat / 2, 0.05,
                    [&](double t) { return 0.12f * pluck_env(t, 0.001, 0.05) * hat(noise.next()); },
                    true);
            }
        } else {
            // Soft shaker on the 8ths.
            for (int i = 0; i < 8; ++i) {
                BandPass hat(7000, 2.0);
                add(
                    b, t0 + i * beat / 2, 0.04,
                    [&](double t) {
                        // Odd steps fall between the beats and are the louder ones.
                        return (i % 2 ? 0.05f : 0.03f) * pluck_env(t, 0.002, 0.04) *
                               hat(noise.next());
                    },
                    true);
            }
        }
    }
    // Comes after all bars are mixed, so one gain applies to the whole loop and keeps the parts in
    // balance.
    normalize(b, 0.7f);
    return b;
}

engine::AudioClip music_menu() {
    // C  G  Am  F, an easy pop turn at 120 bpm.
    return clip(render_song({120,
                             {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}},
                             Wave::Triangle,
                             2,
                             false,
                             11}));
}

// Four bars of 240 / 125 = 1.92 s make a loop of 7.68 s.
engine::AudioClip music_level_select() {
    // Am  F  C  G at 125 bpm, a brighter square lead.
    return clip(render_song({125,
                             {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}},
                             Wave::Square,
                             2,
                             false,
                             23}));
}

// A beat lasts 0.4 s, so the four arpeggio notes in it are 0.1 s apart and the loop is 6.4 s long.
engine::AudioClip music_gameplay() {
    // Em  C  G  D at 150 bpm with drums: something to drive to.
    return clip(render_song(
        {150, {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}}, Wave::Saw, 4, true, 37}));
}

// --- Interface sounds ------------------------------------------------------------------

engine::AudioClip click() {
    Buffer b = silence(0.05);
    Noise n(3);
    LowPass lp(4000);
    add(b, 0, 0.05, [&](double t) {
        return pluck_env(t, 0.0005, 0.03) *
               (0.8f * static_cast<float>(std::sin(kTau * 1400 * t)) + 0.3f * lp(n.next()));
    });
    normalize(b, 0.8f);
    // Much shorter than the default fades, which would eat into the sharp start of so brief a
    // sound.
    fade_ends(b, 0.0005, 0.005);
    return clip(b);
}

engine::AudioClip coins() {
    Buffer b = silence(0.55);
    note(b, 0.0, 83, 0.12, 0.5f, Wave::Square);   // B5
    note(b, 0.07, 88, 0.45, 0.5f, Wave::Square);  // E6
    // Joins the second note an octave higher, while the first is still dying away.
    bell(b, 0.07, note_hz(88) * 2, 0.35, 0.15f);
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

engine::AudioClip coin_tick() {
    Buffer b = silence(0.06);
    bell(b, 0, 2200, 0.05, 0.6f);
    normalize(b, 0.6f);
    fade_ends(b, 0.0005, 0.005);
    return clip(b);
}

engine::AudioClip whoosh() {
    Buffer b = silence(0.5);
    Noise n(5);
    BandPass bp(300, 1.2);
    add(b, 0, 0.5, [&](double t) {
        const double x = t / 0.5;
        // The centre climbs from 300 to 2500 Hz and comes back. The power 0.7 brings the top
        // forward to x = 0.37, about 0.19 s in, while the loudness peaks halfway through.
        bp.set(300 + 2200 * std::sin(std::numbers::pi * std::pow(x, 0.7)), 1.2);
        const float env = static_cast<float>(std::pow(std::sin(std::numbers::pi * x), 2.0));
        return env * bp(n.next());
    });
    normalize(b, 0.7f);
    fade_ends(b);
    return clip(b);
}

engine::AudioClip wheel_tick() {
    Buffer b = silence(0.03);
    Noise n(7);
    BandPass bp(3200, 3.0);
    add(b, 0, 0.03, [&](double t) {
        return pluck_env(t, 0.0003, 0.02) *
               (bp(n.next()) + 0.4f * static_cast<float>(std::sin(kTau * 900 * t)));
    });
    normalize(b, 0.7f);
    fade_ends(b, 0.0003, 0.004);
    return clip(b);
}

// --- Results and crowd -----------------------------------------------------------------

engine::AudioClip level_complete() {
    Buffer b = silence(2.0);
    const int run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    // Starts at 0, 0.12, 0.24 and 0.36 s. The same four notes then sound together as a held chord
    // from 0.5 s.
    for (int i = 0; i < 4; ++i)
        note(b, i * 0.12, run[i], 0.4, 0.35f, Wave::Square);
    for (int m : {72, 76, 79, 84}) {
        const double hz = note_hz(m);
        add(b, 0.5, 1.5, [&](double t) {
            // Scales the whole phase hz * t, so the wobble is slight at first and widens while the
            // chord is held.
            const float vib = static_cast<float>(1.0 + 0.004 * std::sin(kTau * 5.5 * t));
            return 0.18f * hold_env(t, 0.02, 1.0, 0.45) *
                   (osc(Wave::Triangle, hz * vib * t) + 0.5f * osc(Wave::Square, hz * t));
        });
    }
    bell(b, 0.5, note_hz(96), 1.2, 0.2f);
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

engine::AudioClip level_fail() {
    Buffer b = silence(1.8);
    const int fall[] = {67, 66, 65};  // G4 F#4 F4, then a long E4 that wobbles
    for (int i = 0; i < 3; ++i) {
        const double hz = note_hz(fall[i]);
        // Each note lasts 0.24 + 0.06 = 0.3 s, the distance between starts, so they meet without
        // overlapping.
        add(b, i * 0.3, 0.32, [&](double t) {
            return 0.4f * hold_env(t, 0.02, 0.24, 0.06) * osc(Wave::Saw, hz * t);
        });
    }
    const double e4 = note_hz(64);
    double phase = 0.0;
    add(b, 0.9, 0.9, [&](double t) {
        const double hz = e4 * (1.0 + 0.02 * std::sin(kTau * 6 * t)) * (1.0 - 0.05 * t);
        // With a changing pitch the phase has to be summed sample by sample. Taking hz * t would
        // apply the new pitch to all the time gone by and bend the sound wrongly.
        phase += hz / kRate;
        return 0.4f * hold_env(t, 0.02, 0.6, 0.28) * osc(Wave::Saw, phase);
    });
    // One filter runs over the finished mix in order and rounds off the buzz of the saws.
    LowPass lp(1800);
    for (float& x : b)
        x = lp(x);
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

// The noise generator comes from the caller and runs on, so repeated claps are not copies of each
// other.
void clap(Buffer& b, double start, Noise& n, float gain, double hz) {
    BandPass bp(hz, 1.0);
    add(b, start, 0.06, [&](double t) {
        // A clap is a few very fast bursts.
        const double ph = t * 1000.0;
        // Bursts restart at 0, 3 and 6 ms, each falling by a factor of e per millisecond. From 9
        // ms on, plain noise under the envelope forms the tail.
        const float burst = ph < 9.0 ? static_cast<float>(std::exp(-std::fmod(ph, 3.0))) : 1.0f;
        return gain * burst * pluck_env(t, 0.0005, 0.06) * bp(n.next());
    });
}

engine::AudioClip applause() {
    const double length = 3.0;
    Buffer b = silence(length);
    Noise n(13);
    // About 25 people clapping at 3 to 5 claps a second, swelling in and dying away.
    for (int person = 0; person < 25; ++person) {
        // Each person's start, rate, loudness and tone come from the same generator as the clap
        // noise, so changing one person alters everyone after them.
        double t = n.uniform(0.0f, 0.25f);
        const double rate = n.uniform(3.0f, 5.0f);
        const float loud = n.uniform(0.3f, 1.0f);
        const double hz = n.uniform(900.0f, 2500.0f);
        while (t < length - 0.1) {
            const double x = t / length;
            // Full from an eighth of the clip until 0.6, then falling: x = 0.825 gives 1 - 0.225 /
            // 0.45 = 0.5. The line would reach zero only past the end, so the long closing fade
            // finishes it.
            const float env = static_cast<float>(std::min(1.0, x * 8.0) *
                                                 (x < 0.6 ? 1.0 : 1.0 - (x - 0.6) / 0.45));
            if (env > 0.0f) clap(b, t, n, loud * env, hz);
            // Varying each gap by up to 15 per cent keeps a person from clapping like a machine.
            t += 1.0 / rate * n.uniform(0.85f, 1.15f);
        }
    }
    normalize(b, 0.7f);
    fade_ends(b, 0.01, 0.2);
    return clip(b);
}

engine::AudioClip cheering() {
    const double length = 3.0;
    Buffer b = silence(length);
    Noise n(17);
    // Voices: glides with vibrato through a formant, the crowd's "woo".
    for (int v = 0; v < 14; ++v) {
        // The latest start and the longest voice together end at 2.8 s, inside the clip.
        const double start = n.uniform(0.0f, 0.8f);
        const double dur = n.uniform(1.0f, 2.0f);
        const double f0 = n.uniform(180.0f, 420.0f);
        const double glide = n.uniform(1.1f, 1.5f);
        const double vib_rate = n.uniform(4.5f, 6.5f);
        const float gain = n.uniform(0.25f, 0.6f);
        // Each voice has its own filter and phase, as both carry state from sample to sample.
        BandPass formant(n.uniform(600.0f, 1100.0f), 2.0);
        double phase = 0.0;
        add(b, start, dur, [&](double t) {
            const double x = t / dur;
            // The pitch rises from f0 to f0 * glide over the first 40 per cent of the voice, where
            // x * 2.5 reaches 1, and then holds. The vibrato moves it 3 per cent either way.
            const double hz =
                f0 *
                (1.0 + (glide - 1.0) * std::sin(std::numbers::pi * 0.5 * std::min(1.0, x * 2.5))) *
                (1.0 + 0.03 * std::sin(kTau * vib_rate * t));
            phase += hz / kRate;
            return gain * hold_env(t, 0.08, dur - 0.3, 0.3) * formant(osc(Wave::Saw, phase));
        });
    }
    // Crowd bed and a few claps.
    BandPass bed(1200, 0.7);
    LowPass slow(3);
    add(b, 0, length, [&](double t) {
        const float swell =
            static_cast<float>(std::min(1.0, t * 3.0) * std::min(1.0, (length - t) * 1.5));
        // slow lets through only the drift of the noise below about 3 Hz, so the bed surges
        // unevenly instead of hissing at one level.
        return 0.25f * swell * (0.6f + 4.0f * std::abs(slow(n.next()))) * bed(n.next());
    });
    for (int k = 0; k < 40; ++k)
        clap(b, n.uniform(0.1f, 2.6f), n, n.uniform(0.2f, 0.5f), n.uniform(1000.0f, 2200.0f));
    normalize(b, 0.7f);
    fade_ends(b, 0.01, 0.2);
    return clip(b);
}

engine::AudioClip death() {
    Buffer b = silence(0.8);
    double phase = 0.0;
    add(b, 0, 0.8, [&](double t) {
        // Falls from 420 Hz towards 80 Hz. The sine below runs on half the phase and so stays an
        // octave under the square.
        const double hz = 80.0 + 340.0 * std::exp(-t * 5.0);
        phase += hz / kRate;
        return 0.6f * pluck_env(t, 0.005, 0.8) *
               (osc(Wave::Square, phase) + 0.5f * osc(Wave::Sine, phase * 0.5));
    });
    Noise n(19);
    LowPass lp(300);
    // A dull thump under the start. The factor 4 makes up for the level the low-pass takes away.
    add(b, 0, 0.25,
        [&](double t) { return 0.9f * pluck_env(t, 0.001, 0.25) * lp(n.next()) * 4.0f; });
    LowPass soften(2500);
    for (float& x : b)
        x = soften(x);
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

// --- World -----------------------------------------------------------------------------

engine::AudioClip phone_ring() {
    Buffer b = silence(2.5);
    // Two rings of 0.4 s with a 0.2 s gap, then quiet: 440 + 480 Hz, warbled at 20 Hz.
    for (double start : {0.0, 0.6}) {
        add(b, start, 0.4, [&](double t) {
            // Swings between 0.2 and 1, so the ring flutters without going silent.
            const float warble = 0.6f + 0.4f * static_cast<float>(std::sin(kTau * 20 * t));
            return warble * hold_env(t, 0.005, 0.39, 0.01) * 0.5f *
                   static_cast<float>(std::sin(kTau * 440 * t) + std::sin(kTau * 480 * t));
        });
    }
    normalize(b, 0.7f);
    fade_ends(b);
    return clip(b);
}

engine::AudioClip horn() {
    Buffer b = silence(0.7);
    LowPass lp(1600);
    add(b, 0, 0.7, [&](double t) {
        // The envelope is applied after the filter, so the filter's memory can't sound on past the
        // release, which ends at 0.68 s.
        return hold_env(t, 0.02, 0.6, 0.08) * lp(osc(Wave::Saw, 350 * t) + osc(Wave::Saw, 440 * t));
    });
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

engine::AudioClip checkpoint() {
    Buffer b = silence(0.6);
    // The second bell enters a fourth higher at 0.09 s, while the first still rings.
    bell(b, 0.0, note_hz(88), 0.3, 0.5f);   // E6
    bell(b, 0.09, note_hz(93), 0.5, 0.5f);  // A6
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

// A passenger gets in: a door's soft thud, then a rising two-note greeting.
engine::AudioClip pickup() {
    Buffer b = silence(0.75);
    LowPass lp(220);
    Noise noise(41);
    add(b, 0.0, 0.12, [&](double t) {
        // The filter takes most of the hiss out of the noise and leaves the 70 Hz sine to carry
        // the weight. The thud ends where the first note starts, at 0.12 s.
        return 0.8f * pluck_env(t, 0.003, 0.1) *
               lp(0.6f * noise.next() + static_cast<float>(std::sin(kTau * 70 * t)));
    });
    note(b, 0.12, 76, 0.22, 0.45f, Wave::Triangle);  // E5
    note(b, 0.3, 81, 0.4, 0.45f, Wave::Triangle);    // A5
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

// A ride ends: a falling three-note chime, like a fare counter's "done".
engine::AudioClip dropoff() {
    Buffer b = silence(0.9);
    bell(b, 0.0, note_hz(84), 0.35, 0.5f);   // C6
    bell(b, 0.14, note_hz(79), 0.35, 0.5f);  // G5
    // The lowest note is the longest and ends at 0.88 s, just inside the clip.
    bell(b, 0.28, note_hz(72), 0.6, 0.55f);  // C5
    normalize(b, 0.75f);
    fade_ends(b);
    return clip(b);
}

// A periodic filtered noise: the filter runs over the buffer twice so its state
// at the start matches the end, and the loop has no seam.
Buffer looped_noise(std::size_t n, std::uint32_t seed, double lowpass_hz) {
    Noise noise(seed);
    // The unfiltered noise is kept so that both passes run over the same samples.
    Buffer raw(n);
    for (float& x : raw)
        x = noise.next();
    Buffer out(n);
    LowPass lp(lowpass_hz);
    // The second pass overwrites the first. It starts with the state left by the last sample, as
    // if the loop had already been playing.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = lp(raw[i]);
    }
    return out;
}

engine::AudioClip car_engine() {
    // One second holds whole cycles of every part, so it loops without a seam;
    // the car controller pitches it with speed.
    Buffer b = silence(1.0);
    const Buffer rumble = looped_noise(b.size(), 29, 400);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // 40 firings a second: a sharp pulse train, its harmonics the engine note.
        const double p = std::fmod(40.0 * t, 1.0);
        // 0.11 is about the mean of exp(-9p) over one cycle, so the pulse train adds next to no
        // constant offset.
        const float pulse = static_cast<float>(std::exp(-p * 9.0) - 0.11);
        const float hum =
            static_cast<float>(0.5 * std::sin(kTau * 40 * t) + 0.3 * std::sin(kTau * 80 * t) +
                               0.12 * std::sin(kTau * 120 * t + 0.5));
        // Every rate in this loop is a whole number of hertz. Another one would break the cycle at
        // the one-second seam.
        const float wobble = static_cast<float>(1.0 + 0.1 * std::sin(kTau * 4 * t));
        // The last factor runs from 1.39 at a firing down to 0.39 before the next, so the rumble
        // pulses with the engine.
        b[i] = wobble * (0.6f * pulse + hum + 0.35f * rumble[i] * (0.5f + pulse));
    }
    // Filtered as a loop: the first pass only settles the filter's state.
    const Buffer raw = b;
    // Both passes read the copy, so the second doesn't filter samples that were already filtered.
    LowPass lp(1200);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = lp(raw[i]);
    }
    normalize(b, 0.7f);
    return clip(b);
}

engine::AudioClip helicopter() {
    // 12 blade passes a second over a turbine whine; whole cycles in one second.
    Buffer b = silence(1.0);
    const Buffer air = looped_noise(b.size(), 31, 900);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double p = std::fmod(12.0 * t, 1.0);
        // Jumps to 1 at each blade pass and falls to about 0.001 before the next.
        const float chop = static_cast<float>(std::exp(-p * 7.0));
        // 72 Hz, six whole cycles per blade pass, so the sine is at zero when chop jumps back to 1
        // and the jump makes no click.
        const float thump = static_cast<float>(std::sin(kTau * 12 * t * 6.0)) * chop;
        const float whine =
            0.06f * static_cast<float>(std::sin(kTau * 880 * t) + 0.5 * std::sin(kTau * 1320 * t));
        // The 0.25 keeps some air noise between the blades.
        b[i] = 1.4f * air[i] * (0.25f + chop) + 0.5f * thump + whine;
    }
    normalize(b, 0.7f);
    return clip(b);
}

// A car striking something solid: a low body thump, a burst of crunch and a
// few short metal clanks.
// A low thud at the start of `b` lasting `seconds`, its pitch falling from
// base + drop hertz towards base at `rate` per second.
void thud(Buffer& b, double seconds, double base, double drop, double rate, float gain,
          double attack) {
    double phase = 0.0;
    add(b, 0, seconds, [&](double t) {
        // For crash this starts at 55 + 90 = 145 Hz and after 0.1 s is down to 55 + 90 *
        // exp(-1.8), about 70 Hz.
        const double hz = base + drop * std::exp(-t * rate);
        phase += hz / kRate;
        return gain * pluck_env(t, attack, seconds) * osc(Wave::Sine, phase);
    });
}

engine::AudioClip crash() {
    const double length = 0.9;
    Buffer b = silence(length);
    thud(b, 0.35, 55.0, 90.0, 18.0, 0.9f, 0.002);
    Noise n(57);
    BandPass crunch(900, 0.8);
    add(b, 0, 0.5,
        [&](double t) { return 0.8f * pluck_env(t, 0.001, 0.4) * crunch(n.next()) * 3.0f; });
    // The clanks start within the first quarter second, on top of the thud and the crunch. The
    // partial at 1.47 times hz fits no harmonic series, so they sound like metal and not like
    // notes.
    for (int k = 0; k < 5; ++k) {
        const double start = n.uniform(0.0f, 0.25f);
        const float hz = n.uniform(1300.0f, 3200.0f);
        const float g = n.uniform(0.15f, 0.3f);
        add(b, start, 0.3, [&](double t) {
            return g * pluck_env(t, 0.001, 0.3) *
                   static_cast<float>(std::sin(kTau * hz * t) +
                                      0.5 * std::sin(kTau * hz * 1.47 * t));
        });
    }
    remove_dc(b);
    normalize(b, 0.8f);
    fade_ends(b, 0.002, 0.1);
    return clip(b);
}

engine::AudioClip earthquake() {
    const double length = 3.0;
    Buffer b = silence(length);
    Noise n(41);
    // Two equal filters in series cut the highs twice as steeply as one, which leaves a rumble.
    // The factor 12 below restores the level they take away.
    LowPass deep(70), deeper(70);
    add(b, 0, length, [&](double t) {
        // Grows over the first 0.6 s and dies away over the last second.
        const float swell =
            static_cast<float>(std::min(1.0, t / 0.6) * std::min(1.0, (length - t) / 1.0));
        const float shake = 0.75f + 0.25f * static_cast<float>(std::sin(kTau * 3.3 * t));
        return swell * shake * deeper(deep(n.next())) * 12.0f;
    });
    // Cracks and debris.
    for (int k = 0; k < 18; ++k) {
        const double start = n.uniform(0.2f, 2.3f);
        const float g = n.uniform(0.15f, 0.4f);
        // Every crack gets its own pitch and a filter that starts from rest.
        BandPass bp(n.uniform(200.0f, 900.0f), 1.5);
        add(b, start, 0.15, [&](double t) { return g * pluck_env(t, 0.002, 0.15) * bp(n.next()); });
    }
    remove_dc(b);
    normalize(b, 0.8f);
    fade_ends(b, 0.01, 0.1);
    return clip(b);
}

// A car going into deep water: the plunge (a low thud), the sheet of spray (a
// broad hiss that falls away) and bubbles rising after it.
engine::AudioClip splash() {
    const double length = 1.3;
    Buffer b = silence(length);
    thud(b, 0.3, 45.0, 60.0, 14.0, 0.8f, 0.004);
    Noise n(73);
    BandPass spray(1600, 0.6);
    LowPass soft(5000);
    // The spray starts 10 ms after the plunge and outlasts the thud.
    add(b, 0.01, 0.9,
        [&](double t) { return 0.9f * pluck_env(t, 0.008, 0.8) * soft(spray(n.next())) * 3.0f; });
    for (int k = 0; k < 16; ++k) {
        const double start = n.uniform(0.15f, 1.05f);
        const double hz = n.uniform(500.0f, 1100.0f);
        const float g = n.uniform(0.08f, 0.22f);
        double bubble = 0.0;
        add(b, start, 0.06, [&, hz, g](double t) mutable {
            // Over its 0.06 s a bubble climbs to 1 + 0.06 * 14 = 1.84 times its first pitch, so
            // the phase is summed.
            bubble += hz * (1.0 + t * 14.0) / kRate;  // a bubble's note rises as it opens
            return g * pluck_env(t, 0.002, 0.06) * osc(Wave::Sine, bubble);
        });
    }
    remove_dc(b);
    normalize(b, 0.8f);
    fade_ends(b, 0.002, 0.15);
    return clip(b);
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid. The order here
// is the order in which the tool lists and writes clips, and each name becomes a file name.
// Entries marked true must come from a function whose end runs into its start.
const std::vector<Recipe>& catalogue() {
    static const std::vector<Recipe> all = {
        {"music_menu", "main-menu music loop, C G Am F at 120 bpm", true, &music_menu},
        {"music_level_select", "level-selection music loop, Am F C G at 125 bpm", true,
         &music_level_select},
        {"music_gameplay", "gameplay music loop with drums, Em C G D at 150 bpm", true,
         &music_gameplay},
        {"click", "button click", false, &click},
        {"coins", "coins credited", false, &coins},
        {"coin_tick", "one tick of a counting coin total", false, &coin_tick},
        {"whoosh", "panel slide-in whoosh", false, &whoosh},
        {"death", "a character struck down", false, &death},
        {"applause", "applause", false, &applause},
        {"level_complete", "level complete fanfare", false, &level_complete},
        {"level_fail", "level failed", false, &level_fail},
        {"phone_ring", "phone ring (two rings)", false, &phone_ring},
        {"horn", "car horn", false, &horn},
        {"car_engine", "car engine loop at idle pitch (pitch it up with speed)", true, &car_engine},
        {"helicopter", "helicopter rotor loop", true, &helicopter},
        {"checkpoint", "checkpoint chime", false, &checkpoint},
        {"pickup", "a passenger gets in: door thud and a rising greeting", false, &pickup},
        {"dropoff", "a ride ends: a falling three-note chime", false, &dropoff},
        {"cheering", "crowd cheering", false, &cheering},
        {"earthquake", "earthquake rumble", false, &earthquake},
        {"crash", "a car striking something solid", false, &crash},
        {"splash", "a car going into deep water", false, &splash},
        {"wheel_tick", "prize-wheel tick", false, &wheel_tick},
    };
    return all;
}

// Makes the sound afresh at each call; nothing is cached.
engine::AudioClip render(const Recipe& recipe) {
    engine::AudioClip c = recipe.make();
    c.name = recipe.name;
    return c;
}

}  // namespace synth
