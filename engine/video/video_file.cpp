/*
 * Hands probing and decoding to the video module, whose codec is loaded on first need and then
 * shared by the whole process. probe_video and VideoDecoder::open both get it from load_codec, and
 * put the video's path before the message when there is none. Once open, a decoder works on its
 * own stream and no longer goes through the shared state.
 */
#include "engine/video/video_file.hpp"

#include <mutex>

#include "engine/core/shared_module.hpp"
#include "engine/video/video_codec.hpp"

namespace engine {

namespace {

// The decoding module, opened on first use. A module that cannot be opened is
// tried again only after use_video_module() names another.
struct CodecModule {
    std::mutex mutex;
    std::filesystem::path chosen;  // empty: found beside the program or in the build tree
    VideoCodec* codec = nullptr;
    std::string error;
    bool tried = false;
};

CodecModule& codec_module() {
    static CodecModule m;
    return m;
}

VideoCodec* load_codec(std::string& error) {
    CodecModule& m = codec_module();
    std::lock_guard lock(m.mutex);
    if (!m.tried) {
        // Set before the attempt, so a failure is remembered too: later calls skip the load and
        // repeat the stored message.
        m.tried = true;
        SharedModule module;
        void* entry = nullptr;
        const std::filesystem::path path = video_module_path();
        if (module.open(path, m.error) &&
            (entry = module.symbol(video_codec_symbol, m.error)) != nullptr) {
            // The cast must match the declaration of roadwing_video_codec in video_codec.hpp, as
            // the compiler cannot check a symbol found by name.
            m.codec = reinterpret_cast<VideoCodec* (*)()>(entry)();
            if (!m.codec) m.error = path.string() + ": gave no video codec";
        }
    }
    if (!m.codec) error = "video decoding is not available: " + m.error;
    return m.codec;
}

}  // namespace

// Must not lock the mutex itself: load_codec calls this while holding it, and one thread cannot
// take a std::mutex twice.
std::filesystem::path video_module_path() {
    CodecModule& m = codec_module();
    if (!m.chosen.empty()) return m.chosen;
#ifdef ROADWING_SHARED_MODULE_DIR
    return find_module(video_module_file, ROADWING_SHARED_MODULE_DIR);
#else
    return find_module(video_module_file, {});
#endif
}

void use_video_module(const std::filesystem::path& path) {
    CodecModule& m = codec_module();
    std::lock_guard lock(m.mutex);
    m.chosen = path;
    m.codec = nullptr;
    m.error.clear();
    m.tried = false;
}

bool probe_video(const std::filesystem::path& path, VideoInfo& info, std::string& error) {
    VideoCodec* codec = load_codec(error);
    if (!codec) {
        error = path.string() + ": " + error;
        return false;
    }
    return codec->probe(path, info, error);
}

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::is_open() const {
    return stream_ != nullptr;
}

bool VideoDecoder::open(const std::filesystem::path& path, std::string& error) {
    // The old stream goes first, so a failed open leaves the decoder closed.
    stream_.reset();
    at_end_ = false;
    VideoCodec* codec = load_codec(error);
    if (!codec) {
        error = path.string() + ": " + error;
        return false;
    }
    // Filled apart from info_, which therefore changes only when the open succeeds.
    VideoInfo info;
    stream_ = codec->open(path, info, error);
    if (!stream_) return false;
    info_ = info;
    return true;
}

bool VideoDecoder::next_frame(VideoFrame& frame, std::string& error) {
    if (!stream_ || at_end_) return false;
    if (stream_->next_frame(frame, error)) return true;
    // The end and an error both stop the decoder for good: later calls return false without
    // reaching the stream or setting the error, until open clears this.
    at_end_ = true;
    return false;
}

}  // namespace engine
