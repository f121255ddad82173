/*
 * Converts between WAV bytes and the interleaved float samples of an AudioClip. On the way in,
 * load_wav_file reads a whole file into memory and hands it to parse_wav, which walks the chunks,
 * checks the format and only then decodes sample by sample. On the way out, write_wav_file saves
 * the bytes that encode_wav_pcm16 builds, which are 16-bit PCM whatever the clip was read from.
 * The readers return false with a message on failure and leave the caller's clip as it was; the
 * file functions put the path in front of the message.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// A file larger than this is not a sound effect or a short loop.
constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

// Assembles the value byte by byte, so the result doesn't depend on the host's byte order or on
// alignment. The caller must have checked that the bytes exist.
std::uint16_t read_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t read_u32(const std::uint8_t* p) {
    // Each byte is widened before the shift: as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Writes little-endian fields into a buffer sized up front.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u16(std::uint16_t v) {
        out_[pos_++] = static_cast<std::uint8_t>(v & 0xFF);
        out_[pos_++] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[pos_++] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            out_[pos_++] = static_cast<std::uint8_t>(t[i]);
    }

private:
    std::vector<std::uint8_t>& out_;
    // Next byte to write. It only moves forward and isn't checked against the buffer's size, so
    // fields must be written in file order and fit the size chosen beforehand.
    std::size_t pos_ = 0;
};

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sample_rate = 0;
    // Bytes per frame, a frame being one sample for each channel: 4 for 16-bit stereo.
    int block_align = 0;
    int bits = 0;
};

// Reads bits / 8 bytes at p and returns a value in -1 .. 1. It relies on parse_wav having accepted
// the tag and bit depth, because any other PCM depth would fall into the 32-bit case.
float decode_sample(const std::uint8_t* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        std::uint32_t u = read_u32(p);
        float v;
        std::memcpy(&v, &u, sizeof v);
        // Clamping would let a NaN through, so non-finite samples become silence first.
        if (!std::isfinite(v))
            return 0.0f;
        return std::clamp(v, -1.0f, 1.0f);
    }
    switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(read_u16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the sample's sign bit lands in
            // bit 31. Bytes 00 00 40 become 0x40000000, which decodes to 0.5.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
        default:  // 32
            return static_cast<float>(static_cast<std::int32_t>(read_u32(p)) / 2147483648.0);
    }
}

}  // namespace

bool parse_wav(std::span<const std::uint8_t> bytes, AudioClip& out, std::string& error) {
    const std::size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    // The length test comes first, so the comparisons never read past a short buffer. The size
    // stored in the RIFF header is not consulted.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header at byte 0)";
        return false;
    }
    Format fmt;
    bool have_fmt = false;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = b + pos;
        const std::uint32_t chunk_size = read_u32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size < 16 || chunk_size > available) {
                error = fmt::format("bad 'fmt ' chunk of {} bytes at byte {}", chunk_size, pos);
                return false;
            }
            const std::uint8_t* f = b + body;
            fmt.tag = read_u16(f);
            fmt.channels = read_u16(f + 2);
            // Capped so that the cast to int can't turn negative; a capped rate is still rejected
            // by the range check below.
            fmt.sample_rate = static_cast<int>(std::min<std::uint32_t>(read_u32(f + 4), 1u << 30));
            fmt.block_align = read_u16(f + 12);
            fmt.bits = read_u16(f + 14);
            if (fmt.tag == kFormatExtensible) {
                if (chunk_size < 40) {
                    error = fmt::format("extensible 'fmt ' chunk too short at byte {}", pos);
                    return false;
                }
                // The sub-format GUID starts with the plain format tag.
                fmt.tag = read_u16(f + 24);
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            // A writer that streamed may leave the size too large: take what is there.
            data_size = std::min<std::size_t>(chunk_size, available);
            // If the data came before the format, the walk goes on to look for it, keeping the
            // data pointer found here.
            if (have_fmt)
                break;
        }
        if (chunk_size > available)
            break;
        // Chunks are padded to an even length, and the pad byte isn't in the size: a 5-byte chunk
        // with its body at 20 puts the next header at 26.
        pos = body + chunk_size + (chunk_size & 1u);
    }
    if (!have_fmt) {
        error = "no 'fmt ' chunk";
        return false;
    }
    if (!data) {
        error = "no 'data' chunk";
        return false;
    }
    if (fmt.tag != kFormatPcm && fmt.tag != kFormatFloat) {
        error = fmt::format("unsupported sample format {} (only PCM and 32-bit float)", fmt.tag);
        return false;
    }
    if (fmt.channels < 1 || fmt.channels > 2) {
        error = fmt::format("unsupported channel count {} (mono or stereo only)", fmt.channels);
        return false;
    }
    if (fmt.sample_rate < 1000 || fmt.sample_rate > 384000) {
        error = fmt::format("implausible sample rate {} Hz", fmt.sample_rate);
        return false;
    }
    const bool bits_ok = fmt.tag == kFormatFloat ? fmt.bits == 32
                                                 : (fmt.bits == 8 || fmt.bits == 16 ||
                                                    fmt.bits == 24 || fmt.bits == 32);
    if (!bits_ok) {
        error = fmt::format("unsupported {}-bit samples", fmt.bits);
        return false;
    }
    const int bytes_per_sample = fmt.bits / 8;
    // Since the depth and channel count are already known to be valid, a match also means
    // block_align is not zero, which the division below needs.
    if (fmt.block_align != bytes_per_sample * fmt.channels) {
        error = fmt::format("block align {} does not match {} channel(s) of {} bits",
                            fmt.block_align, fmt.channels, fmt.bits);
        return false;
    }
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = data_size / static_cast<std::size_t>(fmt.block_align);
    AudioClip clip;
    // The whole clip is replaced below, so the name the caller set is carried over.
    clip.name = out.name;
    clip.sample_rate = fmt.sample_rate;
    clip.channels = fmt.channels;
    clip.samples.resize(frames * static_cast<std::size_t>(fmt.channels));
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = decode_sample(data + i * static_cast<std::size_t>(bytes_per_sample), fmt);
    out = std::move(clip);
    return true;
}

bool load_wav_file(const std::string& path, AudioClip& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open", path);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || static_cast<std::size_t>(length) > kMaxFileBytes) {
        error = fmt::format("{}: cannot read (size {})", path, static_cast<long long>(length));
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // An empty file skips the read and is then turned down by parse_wav for lacking a header.
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        error = fmt::format("{}: read failed", path);
        return false;
    }
    std::string why;
    if (!parse_wav(bytes, out, why)) {
        error = fmt::format("{}: {}", path, why);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> encode_wav_pcm16(const AudioClip& clip) {
    const int channels = std::max(1, clip.channels);
    const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    // 44 is the header written below: 12 bytes of RIFF/WAVE, 24 of 'fmt ' and 8 of 'data' tag and
    // size.
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(data_bytes));
    ByteWriter w(out);
    w.tag("RIFF");
    // Counts everything after this field, so the total less 8.
    w.u32(36 + data_bytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(kFormatPcm);
    w.u16(static_cast<std::uint16_t>(channels));
    w.u32(static_cast<std::uint32_t>(clip.sample_rate));
    // Bytes per second: 44100 Hz stereo gives 176400.
    w.u32(static_cast<std::uint32_t>(clip.sample_rate * channels * 2));
    w.u16(static_cast<std::uint16_t>(channels * 2));
    w.u16(16);
    w.tag("data");
    w.u32(data_bytes);
    for (float s : clip.samples) {
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 within 16 bits. decode_sample divides by 32768, so a
        // full-scale 1.0 reads back as about 0.99997.
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

bool write_wav_file(const std::string& path, const AudioClip& clip, std::string& error) {
    const std::vector<std::uint8_t> bytes = encode_wav_pcm16(clip);
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    if (!o) {
        error = fmt::format("{}: cannot open for writing", path);
        return false;
    }
    o.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!o) {
        error = fmt::format("{}: write failed", path);
        return false;
    }
    return true;
}

}  // namespace engine
