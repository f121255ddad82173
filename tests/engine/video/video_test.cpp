/*
 * Runs the header readers, the decoder and the player against the shipped logo clip and against
 * small broken files written to a temporary directory. The player tests start a clip with play(),
 * advance the engine with step() and run_for(), and read the outcome from the ended signal, the
 * callback given to play() and the engine's "video" event records. PlayerFixture holds the engine,
 * input and player for one test and collects the endings in order. Playback timing is checked
 * mostly without decoding; the frames themselves need a decoding player and the loadable module.
 * The module path is set through a free function and outlives a fixture, so a test that changes it
 * must put it back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/video/mp4_header.hpp"
#include "engine/video/video_file.hpp"
#include "engine/video/video_player.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using engine::VideoEnd;

// Built from the source directory macro, so the tests find the clip whatever directory they are
// run from.
fs::path logo_path() {
    return fs::path(ROADWING_SOURCE_DIR) / "assets/video/logo.mp4";
}

// Mean brightness (0..255) of the RGB channels over rows [y0, y1) of a frame.
double mean_brightness(const engine::VideoFrame& f, int y0, int y1) {
    double sum = 0;
    // Pixels are four bytes each and rows follow one another without padding: in a 640-wide frame,
    // x = 2 on row 1 starts at byte (640 + 2) * 4 = 2568. The inner loop stops at c = 2, so alpha
    // does not raise the mean.
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4 + c];
    // Needs y1 > y0, since an empty band would divide zero by zero. Rows 60 to 120 of a 640-wide
    // frame give a divisor of 3 * 640 * 60 = 115200 samples.
    return sum / (3.0 * f.width * (y1 - y0));
}

TEST(VideoFile, ReadsTheLogoHeader) {
    engine::VideoInfo info;
    std::string error;
    ASSERT_TRUE(engine::probe_video(logo_path(), info, error)) << error;
    EXPECT_NEAR(info.duration, 2.5, 0.05);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 360);
    EXPECT_NEAR(info.frame_rate, 30.0, 0.01);
    EXPECT_EQ(info.codec, "h264");
    // A limit on the asset, not on the reader: a re-encoded logo must stay under 300 KiB.
    EXPECT_LT(fs::file_size(logo_path()), 300u * 1024u);
}

TEST(VideoFile, BadFilesAreNamedInTheError) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("roadwing-video-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before any reader opens it. The next line uses the same effect to leave a file of zero
    // length.
    std::ofstream(dir / "notes.mp4") << "this is not a video";
    std::ofstream(dir / "empty.mp4");
    struct Case {
        fs::path path;
        const char* reason;
    };
    // The last case passes the directory itself: a path that exists but is no regular file is
    // reported like a missing one, not as a file that fails to open.
    const Case cases[] = {
        {dir / "missing.mp4", "no such video file"},
        {dir / "notes.mp4", "cannot open as a video"},
        {dir / "empty.mp4", "cannot open as a video"},
        {dir, "no such video file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        engine::VideoInfo info;
        std::string error;
        EXPECT_FALSE(engine::probe_video(c.path, info, error));
        // rfind with position 0 can match only at the very start, so this asks that the message
        // begin with the path.
        EXPECT_EQ(error.rfind(c.path.string(), 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        engine::VideoDecoder decoder;
        // Emptied so that the decoder check below cannot pass on the text probe_video left behind.
        error.clear();
        EXPECT_FALSE(decoder.open(c.path, error));
        EXPECT_FALSE(decoder.is_open());
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// The header reader that lets a headless run play a video without the
// decoding module says what the decoder says, for every video the game ships.
TEST(Mp4Header, AgreesWithTheDecoderOnEveryShippedVideo) {
    const fs::path dir = fs::path(ROADWING_SOURCE_DIR) / "assets/video";
    // Counts the videos compared. Without it, an empty directory or a changed extension would let
    // the loop pass having checked nothing.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".mp4") continue;
        SCOPED_TRACE(entry.path().string());
        ++seen;
        engine::VideoInfo header, probed;
        std::string error;
        ASSERT_TRUE(engine::read_mp4_header(entry.path(), header, error)) << error;
        ASSERT_TRUE(engine::probe_video(entry.path(), probed, error)) << error;
        // Duration is allowed 0.05 s of difference between the two readers, while size and codec
        // must match exactly.
        EXPECT_NEAR(header.duration, probed.duration, 0.05);
        EXPECT_EQ(header.width, probed.width);
        EXPECT_EQ(header.height, probed.height);
        EXPECT_NEAR(header.frame_rate, probed.frame_rate, 0.01);
        EXPECT_EQ(header.codec, probed.codec);
    }
    EXPECT_GE(seen, 2);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Copies raw bytes up to the end of the stream, zero bytes included. A file that cannot be
    // opened gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A box: 32-bit size, type, body.
std::string box(const char* type, const std::string& body) {
    // The size counts its own four bytes and the four of the type as well as the body, so
    // box("free", "x") has size 9.
    const std::uint32_t size = static_cast<std::uint32_t>(body.size() + 8);
    std::string out;
    // Most significant byte first, as MP4 stores its numbers: size 9 comes out as 00 00 00 09.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((size >> shift) & 0xff);
    // The type is appended as a C string, so it must be four characters with no zero byte. The
    // body is a std::string and may hold zeros, which lets boxes be nested by passing one box as
    // the body of another.
    return out + type + body;
}

TEST(Mp4Header, BrokenHeadersAreNamedInTheError) {
    const fs::path dir = fs::temp_directory_path() / ("roadwing-mp4-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string logo = slurp(logo_path());
    const std::string ftyp = box("ftyp", std::string(24, '\0'));
    const std::string mvhd = box("mvhd", std::string(100, '\0'));
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    // Each case gets one step further into the header than a simpler break would. In notes.mp4 the
    // letters "this" are read as a box size of nearly two billion, far past its 19 bytes. The
    // inner "mdia" box claims 0x7f000000 bytes inside a tiny "trak", and its s suffix keeps the
    // zero bytes that a plain literal would end at. The last case names a "vide" handler, so it
    // counts as a video track and fails only for want of a sample table.
    const Case cases[] = {
        {"notes.mp4", "this is not a video", "runs past the end of the file"},
        {"empty.mp4", "", "no \"moov\" header box"},
        {"no-moov.mp4", ftyp + box("free", "x"), "no \"moov\" header box"},
        // The logo cut inside its header box.
        {"cut.mp4", logo.substr(0, 800), "runs past the end of the file"},
        {"no-track.mp4", ftyp + box("moov", mvhd), "holds no video stream"},
        {"bad-inner-box.mp4", ftyp + box("moov", box("trak", "\x7f\0\0\0mdia"s)),
         "run past their end"},
        {"no-sample-table.mp4",
         ftyp + box("moov", box("trak", box("mdia", box("hdlr", std::string(8, '\0') + "vide")))),
         "no sample table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir / c.file;
        std::ofstream(path, std::ios::binary) << c.bytes;
        engine::VideoInfo info;
        std::string error;
        EXPECT_FALSE(engine::read_mp4_header(path, info, error));
        // Stricter than a search: the message must open with the path, a colon and a space.
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    for (const fs::path& path : {dir / "missing.mp4", dir}) {
        engine::VideoInfo info;
        std::string error;
        EXPECT_FALSE(engine::read_mp4_header(path, info, error));
        EXPECT_NE(error.find(path.string() + ": no such video file"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST(VideoFile, DecodesEveryFrameOfTheLogoAsRgba) {
    engine::VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(logo_path(), error)) << error;
    std::vector<engine::VideoFrame> frames;
    engine::VideoFrame f;
    // The loop stops on any false result, so the two checks after it are what tell a normal end of
    // the clip from a decoding error. The same frame object is passed each time, hence the copy
    // into the vector.
    while (decoder.next_frame(f, error))
        frames.push_back(f);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(decoder.at_end());
    ASSERT_EQ(frames.size(), 75u);  // 2.5 s at 30 frames a second
    // Times must strictly increase; a repeated time would fail as well as a step backwards.
    for (std::size_t i = 1; i < frames.size(); ++i)
        ASSERT_GT(frames[i].time, frames[i - 1].time) << i;
    // Frame 45 at 30 frames a second is due at 45 / 30 = 1.5 s.
    EXPECT_NEAR(frames[45].time, 1.5, 0.001);
    const auto& mid = frames[45];
    ASSERT_EQ(mid.width, 640);
    ASSERT_EQ(mid.height, 360);
    ASSERT_EQ(mid.rgba.size(), 640u * 360u * 4u);
    EXPECT_EQ(mid.rgba[3], 255);  // opaque
    // The white name in the upper third has faded in by 1.5 s; the clip ends black.
    const double name_band_start = mean_brightness(frames[0], 60, 120);
    // The band is compared with the same rows of the first frame, so the check depends on the
    // change and not on an absolute brightness.
    const double name_band_mid = mean_brightness(mid, 60, 120);
    EXPECT_GT(name_band_mid, name_band_start + 20.0);
    EXPECT_LT(mean_brightness(frames.back(), 0, 360), 8.0);
}

// The signal handler captures this, so a fixture must stay where it was built and not be copied or
// moved. Members are set up in declared order, which is why input comes before the player that
// takes its address.
struct PlayerFixture : testing_support::EngineFixture {
    engine::Input input{eng};
    engine::VideoPlayer player;
    std::vector<VideoEnd> ends;
    explicit PlayerFixture(bool decode = false) : player(eng, &input, decode) {
        player.ended.subscribe([this](VideoEnd e) { ends.push_back(e); });
    }
};

TEST(VideoPlayer, HeadlessVideoEndsAtItsLengthInRealTime) {
    PlayerFixture f;
    // Game time almost stands still here, so the video can end on schedule only if the player
    // counts real time.
    f.eng.set_time_scale(0.00001f);
    f.step();
    std::vector<VideoEnd> callback;
    ASSERT_TRUE(f.player.play(logo_path(), true, [&](VideoEnd e) { callback.push_back(e); }));
    EXPECT_TRUE(f.player.is_playing());
    EXPECT_EQ(f.player.current_frame(), nullptr);  // headless: no pixels
    // 2.4 s is just short of the 2.5 s clip; the 0.15 s run further down brings the total to 2.55
    // s, just past its end.
    f.run_for(2.4);
    EXPECT_TRUE(f.player.is_playing());
    EXPECT_TRUE(f.ends.empty());
    f.run_for(0.15);
    EXPECT_FALSE(f.player.is_playing());
    EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Finished});
    EXPECT_EQ(callback, std::vector<VideoEnd>{VideoEnd::Finished});
    // Another second of frames shows that the ending is reported once and not repeated.
    f.run_for(1.0);
    EXPECT_EQ(f.ends.size(), 1u);

    auto recs = f.eng.events().of_kind("video");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["op"], "play");
    EXPECT_NEAR(recs[0]["duration"].get<double>(), 2.5, 0.05);
    EXPECT_EQ(recs[1]["op"], "ended");
    EXPECT_EQ(recs[1]["reason"], "finished");
}

TEST(VideoPlayer, InputEndsTheVideoOnlyInCancelOnInputMode) {
    struct Case {
        const char* name;
        bool cancel_on_input;
        bool touch;  // else a pointer click
        bool ends_early;
    };
    const Case cases[] = {
        {"touch, cancel on input", true, true, true},
        {"click, cancel on input", true, false, true},
        {"touch, plays through", false, true, false},
        {"click, plays through", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture f;
        f.step();
        ASSERT_TRUE(f.player.play(logo_path(), c.cancel_on_input));
        f.run_for(0.5);
        if (c.touch)
            f.input.feed_touch({0, engine::TouchPhase::Began, {100.0f, 100.0f}, {0.0f, 0.0f}});
        else
            f.input.press_pointer();
        f.step();
        if (c.ends_early) {
            EXPECT_FALSE(f.player.is_playing());
            EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Cancelled});
        } else {
            EXPECT_TRUE(f.player.is_playing());
            EXPECT_TRUE(f.ends.empty());
            // Together with the 0.5 s before the input this passes 2.5 s, so the clip that ignored
            // the input still finishes by itself.
            f.run_for(2.1);
            EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Finished});
        }
    }
}

TEST(VideoPlayer, InputOfTheStartingFrameAndMovedTouchesDoNotCancel) {
    PlayerFixture f;
    // Fed before the frame in which the video starts, so it predates the video.
    f.input.press_pointer();
    // Calls play() from on_start, so the video begins inside the step that also handles the
    // earlier click. The player pointer is filled in after add_component returns, so it has to be
    // set before that step.
    struct Starter : engine::Component {
        engine::VideoPlayer* player = nullptr;
        void on_start() override { player->play(logo_path(), true); }
    };
    auto& obj = f.eng.create_object("Splash");
    obj.add_component<Starter>().player = &f.player;
    f.step();
    ASSERT_TRUE(f.player.is_playing());
    f.input.feed_touch({0, engine::TouchPhase::Moved, {10.0f, 10.0f}, {2.0f, 0.0f}});
    f.step();
    EXPECT_TRUE(f.player.is_playing());
    EXPECT_TRUE(f.ends.empty());
}

TEST(VideoPlayer, CancelAndReplaceEndTheRunningVideo) {
    PlayerFixture f;
    f.step();
    ASSERT_TRUE(f.player.play(logo_path(), false));
    f.run_for(0.5);
    f.player.cancel();
    EXPECT_FALSE(f.player.is_playing());
    f.player.cancel();  // nothing playing: nothing more
    EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Cancelled});

    ASSERT_TRUE(f.player.play(logo_path(), false));
    f.run_for(1.0);
    ASSERT_TRUE(f.player.play(logo_path(), false));  // the first ends as cancelled
    EXPECT_EQ(f.ends, (std::vector<VideoEnd>{VideoEnd::Cancelled, VideoEnd::Cancelled}));
    // The clock starts again for the replacement; the 1.0 s played by the first video is not
    // carried over.
    EXPECT_LT(f.player.elapsed(), 0.01);
    f.run_for(2.6);
    EXPECT_EQ(f.ends.back(), VideoEnd::Finished);
}

TEST(VideoPlayer, UnplayableFileEndsAsFailedAtTheNextFrame) {
    PlayerFixture f;
    engine::LogCapture log;
    f.step();
    const fs::path missing = fs::temp_directory_path() / "roadwing-no-such-logo.mp4";
    std::vector<VideoEnd> callback;
    EXPECT_FALSE(f.player.play(missing, true, [&](VideoEnd e) { callback.push_back(e); }));
    EXPECT_FALSE(f.player.is_playing());
    EXPECT_TRUE(log.contains(missing.string()));
    EXPECT_TRUE(callback.empty());  // not from inside play()
    f.step();
    EXPECT_EQ(callback, std::vector<VideoEnd>{VideoEnd::Failed});
    EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Failed});
    auto recs = f.eng.events().of_kind("video");
    // Both halves of the failure are recorded: the refused play carries an "error" field, and the
    // later ending gives the reason.
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_TRUE(recs[0].contains("error"));
    EXPECT_EQ(recs[1]["reason"], "failed");
}

TEST(VideoPlayer, DecodingPlayerShowsTheFrameDueNow) {
    PlayerFixture f(true);
    f.step();
    ASSERT_TRUE(f.player.play(logo_path(), false));
    // play() alone supplies no picture; the first one arrives with the next step, so a caller must
    // be ready for null in between.
    EXPECT_EQ(f.player.current_frame(), nullptr);
    f.step();
    ASSERT_NE(f.player.current_frame(), nullptr);
    EXPECT_EQ(f.player.current_frame()->width, 640);
    f.run_for(1.0);
    const engine::VideoFrame* frame = f.player.current_frame();
    ASSERT_NE(frame, nullptr);
    // The frame shown is the last one whose time has come (30 frames a second).
    EXPECT_LE(frame->time, f.player.elapsed() + 1e-9);
    // The frame may lag by less than one frame period. At 1.01 s elapsed, frame 30 (1.0 s) passes,
    // while frame 29 (about 0.967 s) is older than the limit of about 0.977 s and would fail.
    EXPECT_GT(frame->time, f.player.elapsed() - 1.0 / 30.0 - 1e-6);
    f.run_for(1.6);
    EXPECT_FALSE(f.player.is_playing());
    // The picture is withdrawn at the end, so the last frame does not stay on show.
    EXPECT_EQ(f.player.current_frame(), nullptr);
    EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Finished});
}

std::string process_map() {
    // Linux lists here each file mapped into the process, which shows what has really been loaded.
    std::ifstream maps("/proc/self/maps");
    return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
}

// The decoding libraries come with the module: a decoding player opens it and
// so maps them (app_mapped_libraries_tests shows a headless game maps neither).
TEST(VideoModule, ADecodingPlayerDecodesThroughTheModule) {
    PlayerFixture f(true);
    f.step();
    ASSERT_TRUE(f.player.play(logo_path(), false));
    f.step();
    ASSERT_NE(f.player.current_frame(), nullptr);
    const std::string maps = process_map();
    EXPECT_NE(maps.find(engine::video_module_path().filename().string()), std::string::npos);
    EXPECT_NE(maps.find("libavcodec"), std::string::npos);
}

// Without the module a decoding player logs why, naming the module, and the
// video ends as failed at the next frame, so start-up goes on without it.
TEST(VideoModule, AMissingModuleFailsTheVideoWithItsName) {
    const fs::path missing = fs::temp_directory_path() / "roadwing-no-such-dir" / "video.so";
    // Changes the path for whatever runs later in this process, not just for this fixture. The
    // checks below are all EXPECT, which do not leave the test early, so the reset at the end is
    // reached.
    engine::use_video_module(missing);
    engine::LogCapture log;
    PlayerFixture f(true);
    f.step();
    EXPECT_FALSE(f.player.play(logo_path(), true));
    EXPECT_TRUE(log.contains(missing.string())) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(log.contains("video decoding is not available"));
    f.step();
    EXPECT_EQ(f.ends, std::vector<VideoEnd>{VideoEnd::Failed});

    engine::VideoInfo info;
    std::string error;
    EXPECT_FALSE(engine::probe_video(logo_path(), info, error));
    EXPECT_EQ(error.rfind(logo_path().string() + ": ", 0), 0u) << error;
    // The message names two paths: it starts with the video asked for and also contains the module
    // that could not be loaded.
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;

    // The probe after the reset shows that one failed load is not remembered: the next use tries
    // the restored path.
    engine::use_video_module({});  // back to the module beside the program
    EXPECT_TRUE(engine::probe_video(logo_path(), info, error)) << error;
}

}  // namespace
