#pragma once
// Full-screen video, one per engine. A video runs for its length in real time
// (so a near-zero time scale does not stretch it); with cancel-on-input a
// click or a new touch ends it early. Headless the player only keeps time,
// reading the length from the file's header (MP4, mp4_header.hpp);
// with frame decoding on (the windowed game) it also decodes the frame due at
// each moment and exposes its pixels for the renderer, which draws it over a
// black background.
//
// Every start and end is written to the event log as kind "video".
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/input/input.hpp"
#include "engine/video/video_file.hpp"

namespace engine {

enum class VideoEnd {
    Finished,   // ran its whole length
    Cancelled,  // cancel(), input in cancel-on-input mode, or replaced by another play
    Failed,     // the file could not be played; the end still comes, so callers go on
};
const char* video_end_name(VideoEnd end);

class VideoPlayer final : public System {
public:
    // `input` may be null: then nothing cancels on input.
    VideoPlayer(Engine& engine, Input* input, bool decode_frames = false);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Starts `path`, ending any video already playing (as Cancelled). A file
    // that cannot be played returns false, logs why, and ends as Failed at the
    // next frame. `on_end` runs once, when this video ends, before `ended`.
    bool play(const std::filesystem::path& path, bool cancel_on_input,
              std::function<void(VideoEnd)> on_end = {});
    bool is_playing() const { return playing_; }
    // Ends the video at once (Cancelled); nothing when none plays.
    void cancel();

    Event<VideoEnd> ended;

    const std::filesystem::path& path() const { return path_; }
    const VideoInfo& info() const { return info_; }
    double elapsed() const;  // real seconds since the video started
    bool cancel_on_input() const { return cancel_on_input_; }
    bool decodes_frames() const { return decode_frames_; }
    // The frame due now; null headless, before the first frame, or when none plays.
    const VideoFrame* current_frame() const;

    // Ends a finished, failed or cancelled-by-input video and decodes frames.
    void animate() override;

private:
    void finish(VideoEnd end);
    bool input_cancels() const;

    Engine& engine_;
    Input* input_;
    bool decode_frames_;
    bool playing_ = false;
    bool failed_pending_ = false;
    bool cancel_on_input_ = false;
    std::filesystem::path path_;
    VideoInfo info_;
    double started_at_ = 0.0;
    std::int64_t started_frame_ = 0;
    std::function<void(VideoEnd)> on_end_;
    VideoDecoder decoder_;
    VideoFrame frame_;
    VideoFrame next_;
    bool have_frame_ = false;
    bool have_next_ = false;
};

}  // namespace engine
