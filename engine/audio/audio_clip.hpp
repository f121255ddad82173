#pragma once
// Audio clips: decoded sample data, plus the WAV (RIFF) reader and writer.
// Samples are kept as floats in [-1, 1], interleaved by channel, at the file's
// own rate; the mixer resamples on the fly.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;            // asset name, "coins" for assets/audio/coins.wav
    int sample_rate = 0;         // frames per second
    int channels = 0;            // 1 (mono) or 2 (stereo)
    std::vector<float> samples;  // frames * channels values

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    // Length in seconds at pitch 1.
    double duration() const {
        return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0;
    }
};

// Decodes a WAV file held in memory: PCM 8/16/24/32-bit or 32-bit float, mono or
// stereo (WAVE_FORMAT_EXTENSIBLE included). On failure returns false and sets
// `error` to what is wrong and at which byte offset; `out` is left untouched.
bool parse_wav(std::span<const std::uint8_t> bytes, AudioClip& out, std::string& error);

// Reads and decodes the file at `path`. Errors name the path.
bool load_wav_file(const std::string& path, AudioClip& out, std::string& error);

// Encodes 16-bit PCM (samples clamped to [-1, 1], rounded to nearest).
std::vector<std::uint8_t> encode_wav_pcm16(const AudioClip& clip);
bool write_wav_file(const std::string& path, const AudioClip& clip, std::string& error);

}  // namespace engine
