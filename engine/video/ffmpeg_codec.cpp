// The video decoding module: FFmpeg behind the engine's VideoCodec. Built as
// a shared module of its own (see video_codec.hpp); nothing else links FFmpeg.
#include "engine/video/video_codec.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

namespace {

// The buffer starts zeroed and av_strerror writes a generic text even for codes it does not know,
// so the result is a terminated string either way.
std::string av_error(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// avformat_close_input wants the address of the pointer so it can null it; here that is just the
// by-value parameter, and unique_ptr drops its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// Opens `path` strictly as a local file: the name is never read as a network
// address or a protocol ("concat:", "http:"...), whatever it contains.
bool open_container(const std::filesystem::path& path, FormatPtr& out, int& stream_index,
                    std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path.string() + ": no such video file";
        return false;
    }
    // The explicit "file:" prefix settles the protocol before FFmpeg looks at the rest of the
    // name, so a colon inside it has no special meaning. The whitelist below holds the same rule
    // for anything the demuxer opens in turn.
    const std::string url = "file:" + std::filesystem::absolute(path, ec).string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int rc = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // The open call leaves the options it did not recognise in the dictionary, so it is freed here
    // before the result is looked at, on success and failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        error = path.string() + ": cannot open as a video (" + av_error(rc) + ")";
        return false;
    }
    // Ownership starts only now: on failure avformat_open_input has already freed the context.
    // From here each early return closes the file through `fmt`, and `out` is set only on success.
    FormatPtr fmt(raw);
    if (const int r = avformat_find_stream_info(fmt.get(), nullptr); r < 0) {
        error = path.string() + ": cannot read the stream layout (" + av_error(r) + ")";
        return false;
    }
    stream_index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_index < 0) {
        error = path.string() + ": holds no video stream";
        return false;
    }
    out = std::move(fmt);
    return true;
}

bool read_info(const std::filesystem::path& path, AVFormatContext* fmt, int stream_index,
               VideoInfo& info, std::string& error) {
    const AVStream* st = fmt->streams[stream_index];
    const AVCodecParameters* par = st->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        error = path.string() + ": no decoder for its video codec '" +
                avcodec_get_name(par->codec_id) + "'";
        return false;
    }
    // Both sources end up in seconds. A container duration of 12,500,000 in AV_TIME_BASE units
    // (1,000,000 a second) gives 12.5; failing that, 1,125,000 stream ticks at a time base of
    // 1/90000 give the same 12.5. An unknown duration is a negative marker, so the `> 0` tests
    // pass over it.
    double duration = 0.0;
    if (fmt->duration > 0)
        duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    else if (st->duration > 0)
        duration = static_cast<double>(st->duration) * av_q2d(st->time_base);
    if (!(duration > 0.0)) {
        error = path.string() + ": does not say how long it is";
        return false;
    }
    if (par->width <= 0 || par->height <= 0) {
        error = path.string() + ": has no picture size";
        return false;
    }
    // `info` is written only after all the checks, so a failed call leaves the caller's values as
    // they were.
    info.duration = duration;
    info.width = par->width;
    info.height = par->height;
    // An unknown rate has a zero denominator and is reported as 0 rather than divided; 30000/1001
    // becomes about 29.97.
    info.frame_rate = st->avg_frame_rate.den > 0 ? av_q2d(st->avg_frame_rate) : 0.0;
    info.codec = codec->name;
    return true;
}

class FfmpegStream final : public VideoStream {
public:
    explicit FfmpegStream(std::string path) : path_(std::move(path)) {}
    // The free functions all accept null, so a stream abandoned half way through opening can be
    // destroyed too. This body runs before the members are destroyed, so the decoder goes before
    // the container.
    ~FfmpegStream() override {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
    // The raw pointers have one owner; a copy would free them a second time.
    FfmpegStream(const FfmpegStream&) = delete;
    FfmpegStream& operator=(const FfmpegStream&) = delete;

    bool next_frame(VideoFrame& out, std::string& error) override;

    FormatPtr fmt;
    int stream = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    bool flushing = false;  // the container is exhausted; draining the decoder

private:
    // The decoder's next picture into `frame`; false at the end or on an error.
    bool receive(std::string& error);
    std::string path_;
};

// Asks for a picture first and feeds one packet only when the decoder reports EAGAIN, because a
// decoder may need several packets before its first picture or give several pictures for one. At
// the end of the stream it returns false without touching `error`; the failure paths set it, which
// is how the two differ.
bool FfmpegStream::receive(std::string& error) {
    for (;;) {
        int r = avcodec_receive_frame(codec, frame);
        if (r == 0) return true;
        if (r == AVERROR_EOF) return false;
        if (r != AVERROR(EAGAIN)) {
            error = path_ + ": decoding failed (" + av_error(r) + ")";
            return false;
        }
        // The decoder wants more input.
        if (flushing) return false;
        r = av_read_frame(fmt.get(), packet);
        if (r == AVERROR_EOF) {
            // A null packet tells the decoder that no more input comes. It then hands out the
            // pictures it still holds for reordering, and after those AVERROR_EOF.
            flushing = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (r < 0) {
            error = path_ + ": reading failed (" + av_error(r) + ")";
            return false;
        }
        // Packets of other streams, such as sound, are read and dropped. They still reach the
        // unref below, since each successful av_read_frame hands over a reference that must be
        // released before the next read.
        if (packet->stream_index == stream) {
            r = avcodec_send_packet(codec, packet);
            if (r < 0 && r != AVERROR(EAGAIN)) {
                av_packet_unref(packet);
                error = path_ + ": bad video packet (" + av_error(r) + ")";
                return false;
            }
        }
        av_packet_unref(packet);
    }
}

bool FfmpegStream::next_frame(VideoFrame& out, std::string& error) {
    if (!receive(error)) return false;
    AVFrame* f = frame;
    // Source and target sizes are equal, so only the pixel format changes. The call returns the
    // same context while size and format stay the same and replaces it when they change
    // mid-stream. It may free the old one, so its result must be stored even when null.
    sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                               f->width, f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                               nullptr);
    if (!sws) {
        av_frame_unref(f);
        error = path_ + ": cannot convert its pixel format to RGBA";
        return false;
    }
    out.width = f->width;
    out.height = f->height;
    // Rows are packed without padding, four bytes a pixel: 1920 x 1080 takes 8,294,400 bytes. The
    // cast comes first so the product is computed in size_t, not int.
    out.rgba.resize(static_cast<std::size_t>(f->width) * f->height * 4);
    std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dst_stride[4] = {f->width * 4, 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dst_stride);
    const AVStream* st = fmt->streams[stream];
    const std::int64_t pts =
        f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    // Times count from the stream's own start. With a time base of 1/90000, a start of 3000 and a
    // timestamp of 93000 give 1.0 second. A picture without any timestamp leaves the `time`
    // already in `out`.
    const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    out.time =
        pts != AV_NOPTS_VALUE ? static_cast<double>(pts - start) * av_q2d(st->time_base) : out.time;
    av_frame_unref(f);
    return true;
}

class FfmpegCodec final : public VideoCodec {
public:
    // The container is closed again when `fmt` goes out of scope; no decoder is opened here.
    bool probe(const std::filesystem::path& path, VideoInfo& info, std::string& error) override {
        FormatPtr fmt;
        int index = -1;
        if (!open_container(path, fmt, index, error)) return false;
        return read_info(path, fmt.get(), index, info, error);
    }

    std::unique_ptr<VideoStream> open(const std::filesystem::path& path, VideoInfo& info,
                                      std::string& error) override {
        const std::string name = path.string();
        // The stream object owns each piece from the moment it is stored, so all the early returns
        // below clean up by destroying `s`.
        auto s = std::make_unique<FfmpegStream>(name);
        if (!open_container(path, s->fmt, s->stream, error)) return nullptr;
        if (!read_info(path, s->fmt.get(), s->stream, info, error)) return nullptr;
        const AVCodecParameters* par = s->fmt->streams[s->stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        s->codec = avcodec_alloc_context3(codec);
        s->packet = av_packet_alloc();
        s->frame = av_frame_alloc();
        if (!s->codec || !s->packet || !s->frame) {
            error = name + ": out of memory opening the decoder";
            return nullptr;
        }
        // Copies what the container knows (size, codec set-up data) into the decoder context. It
        // has to come before avcodec_open2, which reads it.
        if (const int r = avcodec_parameters_to_context(s->codec, par); r < 0) {
            error = name + ": bad codec parameters (" + av_error(r) + ")";
            return nullptr;
        }
        if (const int r = avcodec_open2(s->codec, codec, nullptr); r < 0) {
            error = name + ": cannot start the " + info.codec + " decoder (" + av_error(r) + ")";
            return nullptr;
        }
        return s;
    }
};

}  // namespace

}  // namespace engine

engine::VideoCodec* roadwing_video_codec() {
    // Built on the first call and shared by all later ones; the caller gets a pointer to it but
    // must not delete it.
    static engine::FfmpegCodec codec;
    return &codec;
}
