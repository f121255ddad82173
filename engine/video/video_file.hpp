#pragma once
// Reading video files: their length and size, and their frames as RGBA pixels.
// Errors name the file and what is wrong with it; nothing here throws.
//
// The decoding is done by a module of its own (video_codec.hpp), opened on the
// first call here; when it cannot be opened every call fails with a message
// naming the module and why.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct VideoInfo {
    double duration = 0.0;  // seconds
    int width = 0;          // pixels
    int height = 0;
    double frame_rate = 0.0;  // frames a second, 0 when the file does not say
    std::string codec;        // decoder name, e.g. "h264"
};

// One decoded frame: rows top to bottom, 4 bytes (R, G, B, A) a pixel.
struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0.0;  // seconds from the start of the video
    std::vector<std::uint8_t> rgba;
};

// The decoding module's file: beside the program, else in the build tree.
std::filesystem::path video_module_path();
// Use the module at `path` from the next call on (tests; an empty path goes
// back to the default).
void use_video_module(const std::filesystem::path& path);

class VideoStream;

// Reads the file's header only. False with "<file>: <reason>" in `error`.
bool probe_video(const std::filesystem::path& path, VideoInfo& info, std::string& error);

// Decodes a video's frames in order.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool open(const std::filesystem::path& path, std::string& error);
    bool is_open() const;
    const VideoInfo& info() const { return info_; }

    // The next frame into `frame` (its buffer is reused). False at the end of
    // the video, or on a decoding error (then `error` is set).
    bool next_frame(VideoFrame& frame, std::string& error);
    bool at_end() const { return at_end_; }

private:
    std::unique_ptr<VideoStream> stream_;
    VideoInfo info_;
    bool at_end_ = false;
};

}  // namespace engine
