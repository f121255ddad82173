#pragma once
// What the video decoding module (roadwing-video.so, built from
// ffmpeg_codec.cpp) gives the engine. The decoding libraries are large to map,
// so only this module links them and the engine opens it on the first video it
// decodes (video_file.cpp); a run that decodes no video never maps them.
//
// Both sides are built from this header by the same compiler in one build, so
// the interface is plain C++ (strings, paths, virtual calls).
#include <filesystem>
#include <memory>
#include <string>

#include "engine/video/video_file.hpp"

namespace engine {

// One open video, decoding its frames in order.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    // As VideoDecoder::next_frame.
    virtual bool next_frame(VideoFrame& frame, std::string& error) = 0;
};

class VideoCodec {
public:
    virtual ~VideoCodec() = default;
    // As probe_video.
    virtual bool probe(const std::filesystem::path& path, VideoInfo& info, std::string& error) = 0;
    // Opens `path` for decoding; null with "<file>: <reason>" in `error`.
    virtual std::unique_ptr<VideoStream> open(const std::filesystem::path& path, VideoInfo& info,
                                              std::string& error) = 0;
};

}  // namespace engine

// The module's one entry point: its codec, alive until the process ends.
extern "C" engine::VideoCodec* roadwing_video_codec();

namespace engine {
inline constexpr const char* video_module_file = "roadwing-video.so";
inline constexpr const char* video_codec_symbol = "roadwing_video_codec";
}  // namespace engine
