// WAV reading and writing: every supported sample layout decodes to the right
// floats, and every malformed file is refused with a reason.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits, low byte first as WAV requires, so 0xFFFE is written as FE FF. Higher
// bits of v are dropped.
void u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first, which together with u16 gives little-endian order on any host.
void u32(Bytes& b, std::uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
// Reads exactly four characters, so shorter names must be padded by the caller, as in "fmt " with
// its space.
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The defaults describe a valid mono 16-bit PCM file at 8000 Hz, so a test names only what it
// changes. Designated initialisers must follow the order of these members, so reordering them
// breaks the tables below.
struct WavFormat {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    int block_align = -1;  // -1: the consistent value
    bool extensible = false;
    bool write_fmt = true;
    bool write_data = true;
    bool junk_chunk = false;  // an odd-sized chunk before fmt (tests pad byte)
};

// Puts together a WAV file in memory, including deliberately wrong ones. The body is built first
// because the RIFF header in front of it states the body's size.
Bytes make_wav(const WavFormat& s, const Bytes& data) {
    Bytes body;
    tag(body, "WAVE");
    if (s.junk_chunk) {
        tag(body, "LIST");
        // The size says 3 while 4 bytes follow: the pad byte is not counted. A reader that ignores
        // it would look for the next chunk one byte too early.
        u32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes + pad
    }
    if (s.write_fmt) {
        tag(body, "fmt ");
        // The extension adds 2 + 2 + 4 + 2 + 14 = 24 bytes to the basic 16, hence 40. Adding or
        // removing a field below means changing this number.
        u32(body, s.extensible ? 40 : 16);
        // 0xFFFE says that the real format is in the extension; it is written there as the first
        // two bytes of the 16-byte subformat, followed by 14 filler bytes.
        u16(body, s.extensible ? 0xFFFE : s.format);
        u16(body, s.channels);
        u32(body, s.rate);
        // Any value from 0 up is written as given, even if it contradicts the other fields. The
        // derived value is the size of a frame in bytes: 2 channels * 16 bits / 8 = 4.
        const std::uint32_t align = s.block_align >= 0
                                        ? static_cast<std::uint32_t>(s.block_align)
                                        : static_cast<std::uint32_t>(s.channels * s.bits / 8);
        u32(body, s.rate * align);
        u16(body, align);
        u16(body, s.bits);
        if (s.extensible) {
            u16(body, 22);      // extra size
            u16(body, s.bits);  // valid bits
            u32(body, 0);       // channel mask
            u16(body, s.format);
            for (int i = 0; i < 14; ++i)
                body.push_back(0);
        }
    }
    if (s.write_data) {
        tag(body, "data");
        u32(body, static_cast<std::uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out;
    tag(out, "RIFF");
    u32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes float_bytes(std::initializer_list<float> values) {
    Bytes b;
    for (float f : values) {
        std::uint32_t u;
        // Copies the bit pattern instead of converting the number, and u32 then fixes the byte
        // order.
        std::memcpy(&u, &f, 4);
        u32(b, u);
    }
    return b;
}

struct DecodeCase {
    const char* what;
    WavFormat format;
    Bytes data;
    int channels;
    std::vector<float> expected;
};

TEST(Wav, DecodesEverySupportedLayout) {
    // Integers are divided by half their range. 8-bit samples are unsigned around 128, so 0 gives
    // -1 and 255 gives 127/128; the 24-bit bytes 00 00 C0 are -4194304, and divided by 8388608
    // that is -0.5.
    const std::vector<DecodeCase> cases = {
        {"8-bit unsigned", {.bits = 8}, {0, 128, 255}, 1, {-1.0f, 0.0f, 127.0f / 128}},
        {"16-bit",
         {.bits = 16},
         {0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F},
         1,
         {-1.0f, 0.0f, 32767.0f / 32768}},
        {"24-bit", {.bits = 24}, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}, 1, {-0.5f, 0.5f}},
        {"32-bit int",
         {.bits = 32},
         {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40},
         1,
         {-1.0f, 0.5f}},
        {"32-bit float, out of range clamped",
         {.format = 3, .bits = 32},
         float_bytes({0.25f, -2.0f, 3.0f}),
         1,
         {0.25f, -1.0f, 1.0f}},
        {"stereo 16-bit", {.channels = 2, .bits = 16}, {0x00, 0x40, 0x00, 0xC0}, 2, {0.5f, -0.5f}},
        {"extensible PCM", {.bits = 16, .extensible = true}, {0x00, 0x40}, 1, {0.5f}},
        {"odd-sized chunk before fmt", {.bits = 16, .junk_chunk = true}, {0x00, 0x40}, 1, {0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioClip clip;
        std::string error;
        ASSERT_TRUE(engine::parse_wav(make_wav(c.format, c.data), clip, error)) << error;
        EXPECT_EQ(clip.channels, c.channels);
        EXPECT_EQ(clip.sample_rate, 8000);
        // An ASSERT, because the loop below indexes clip.samples by the expected count.
        ASSERT_EQ(clip.samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(clip.samples[i], c.expected[i], 1e-6) << "sample " << i;
    }
}

struct ErrorCase {
    const char* what;
    Bytes bytes;
    const char* message;
};

TEST(Wav, RefusesMalformedFilesWithAReason) {
    const Bytes one_sample = {0, 0};
    Bytes short_fmt = make_wav({}, one_sample);
    // Index 16 is the low byte of the fmt size: "RIFF", the file size, "WAVE" and "fmt " take four
    // bytes each before it. The chunk's contents stay as they were.
    short_fmt[16] = 8;  // fmt chunk claims 8 bytes: too short
    // The cases from "no fmt" on start from the valid defaults and bring in one fault each, so the
    // message can be tied to that fault. The message need only appear somewhere in the error text.
    const std::vector<ErrorCase> cases = {
        {"empty", {}, "not a WAV file"},
        {"wrong magic", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {"no fmt", make_wav({.write_fmt = false}, one_sample), "no 'fmt ' chunk"},
        {"no data", make_wav({.write_data = false}, one_sample), "no 'data' chunk"},
        {"compressed", make_wav({.format = 2}, one_sample), "unsupported sample format 2"},
        {"three channels", make_wav({.channels = 3}, Bytes(6, 0)), "channel count 3"},
        {"no channels", make_wav({.channels = 0}, one_sample), "channel count 0"},
        {"rate zero", make_wav({.rate = 0}, one_sample), "sample rate 0"},
        {"12-bit", make_wav({.bits = 12}, one_sample), "unsupported 12-bit"},
        {"64-bit float", make_wav({.format = 3, .bits = 64}, Bytes(8, 0)), "unsupported 64-bit"},
        {"block align lies", make_wav({.block_align = 3}, one_sample), "block align 3"},
        {"short fmt chunk", short_fmt, "bad 'fmt ' chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioClip clip;
        clip.sample_rate = 1234;  // must survive a failed parse
        std::string error;
        EXPECT_FALSE(engine::parse_wav(c.bytes, clip, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(clip.sample_rate, 1234);
    }
}

TEST(Wav, TruncatedDataKeepsTheWholeFramesThatArePresent) {
    // A stereo 16-bit frame is 4 bytes, so these 6 bytes are one and a half frames. With the last
    // one cut, 5 remain: one whole frame, and a leftover byte that must not become a sample.
    Bytes bytes = make_wav({.channels = 2, .bits = 16}, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20});
    // The header still claims 6 bytes of data; cut the last byte off.
    bytes.pop_back();
    engine::AudioClip clip;
    std::string error;
    ASSERT_TRUE(engine::parse_wav(bytes, clip, error)) << error;
    EXPECT_EQ(clip.frames(), 1u);
}

TEST(Wav, WriteThenReadRoundTripsMonoAndStereo) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("roadwing_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        engine::AudioClip clip;
        clip.sample_rate = 22050;
        clip.channels = channels;
        // Gives hundredths from -1.00 to 0.99 in a scattered order, starting -1.00, -0.63, so
        // lost, shifted or swapped samples do not go unnoticed.
        for (int i = 0; i < 300 * channels; ++i)
            clip.samples.push_back(static_cast<float>((i * 37) % 200 - 100) / 100.0f);
        const std::string path = (dir / ("c" + std::to_string(channels) + ".wav")).string();
        std::string error;
        ASSERT_TRUE(engine::write_wav_file(path, clip, error)) << error;
        engine::AudioClip back;
        ASSERT_TRUE(engine::load_wav_file(path, back, error)) << error;
        EXPECT_EQ(back.sample_rate, 22050);
        EXPECT_EQ(back.channels, channels);
        // The duration counts frames, not samples, so the stereo clip with its 600 samples lasts
        // as long as the mono one with 300.
        EXPECT_NEAR(back.duration(), 300.0 / 22050, 1e-9);
        ASSERT_EQ(back.samples.size(), clip.samples.size());
        // The tolerance is about two steps of 1/32768, which leaves room for 16-bit rounding.
        // ASSERT stops at the first bad sample instead of reporting hundreds.
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            ASSERT_NEAR(back.samples[i], clip.samples[i], 1.0 / 16000) << "sample " << i;
    }
    std::filesystem::remove_all(dir);
}

TEST(Wav, LoadErrorsNameThePath) {
    engine::AudioClip clip;
    std::string error;
    EXPECT_FALSE(engine::load_wav_file("/nonexistent/dir/x.wav", clip, error));
    EXPECT_NE(error.find("/nonexistent/dir/x.wav"), std::string::npos) << error;
}

}  // namespace
