#pragma once
// The length, picture size, frame rate and codec of an MP4 file, read from its
// header boxes without the decoding module: what a run that shows no pictures
// (headless) needs to play a video for its length. Errors name the file and
// what is wrong; nothing here throws.
#include <filesystem>
#include <string>

#include "engine/video/video_file.hpp"

namespace engine {

// Largest header ("moov" box) read, in bytes; a larger one is refused.
inline constexpr std::size_t max_mp4_header_bytes = 16u << 20;

// Fills `info` from the file's first video track. False with
// "<file>: <reason>" in `error` for anything but a readable MP4 with one.
bool read_mp4_header(const std::filesystem::path& path, VideoInfo& info, std::string& error);

}  // namespace engine
