/*
 * Plays one video at a time against the engine's unscaled clock: play notes the start, animate
 * compares the elapsed time with the length, and finish is the single way out. A start that fails
 * only sets failed_pending_, which the next animate, cancel or play turns into a Failed end. With
 * decoding on, frame_ is the picture shown and next_ the one waiting for its time.
 */
#include "engine/video/video_player.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/video/mp4_header.hpp"

namespace engine {

const char* video_end_name(VideoEnd end) {
    switch (end) {
        case VideoEnd::Finished:
            return "finished";
        case VideoEnd::Cancelled:
            return "cancelled";
        case VideoEnd::Failed:
            return "failed";
    }
    return "unknown";
}

VideoPlayer::VideoPlayer(Engine& engine, Input* input, bool decode_frames)
    : engine_(engine), input_(input), decode_frames_(decode_frames) {
    engine_.add_system(*this);
}

VideoPlayer::~VideoPlayer() {
    engine_.remove_system(*this);
}

double VideoPlayer::elapsed() const {
    if (!playing_) return 0.0;
    return engine_.time().unscaled_time - started_at_;
}

const VideoFrame* VideoPlayer::current_frame() const {
    return playing_ && have_frame_ ? &frame_ : nullptr;
}

bool VideoPlayer::play(const std::filesystem::path& path, bool cancel_on_input,
                       std::function<void(VideoEnd)> on_end) {
    // A pending failure is ended here as well, so the earlier caller's on_end still runs before it
    // is replaced below.
    if (playing_ || failed_pending_) finish(VideoEnd::Cancelled);
    path_ = path;
    cancel_on_input_ = cancel_on_input;
    on_end_ = std::move(on_end);
    have_frame_ = have_next_ = false;
    std::string error;
    bool ok = false;
    if (decode_frames_) {
        ok = decoder_.open(path, error);
        if (ok) info_ = decoder_.info();
    } else {
        // Without pictures only the length matters: the header says it, and
        // the decoding module (large to map) is not opened.
        ok = read_mp4_header(path, info_, error);
    }
    if (!ok) {
        // Clears what an earlier video or a partly read header left behind.
        info_ = {};
        log_line("video: " + error);
        engine_.events().emit("video", {{"op", "play"}, {"path", path.string()}, {"error", error}});
        failed_pending_ = true;  // ends at the next frame so waiting callers go on
        return false;
    }
    playing_ = true;
    started_at_ = engine_.time().unscaled_time;
    started_frame_ = engine_.time().frame;
    engine_.events().emit("video", {{"op", "play"},
                                    {"path", path.string()},
                                    {"duration", info_.duration},
                                    {"cancel_on_input", cancel_on_input}});
    return true;
}

void VideoPlayer::cancel() {
    if (playing_ || failed_pending_) finish(VideoEnd::Cancelled);
}

void VideoPlayer::finish(VideoEnd end) {
    const bool was_failed = failed_pending_;
    // Read before playing_ is cleared, because elapsed gives 0 when nothing plays; a failed start
    // reports 0 for that reason.
    const double ran = elapsed();
    // All flags drop before the event and the callbacks, so a handler that calls play does not
    // find this video still running and end it again.
    playing_ = false;
    failed_pending_ = false;
    have_frame_ = have_next_ = false;
    // A failed start stays Failed even when cancel or a new play, which pass Cancelled, gets here
    // before animate.
    if (was_failed) end = VideoEnd::Failed;
    engine_.events().emit("video", {{"op", "ended"},
                                    {"path", path_.string()},
                                    {"reason", video_end_name(end)},
                                    {"elapsed", ran}});
    // Handlers may start another video: take the callback first.
    auto cb = std::exchange(on_end_, nullptr);
    if (cb) cb(end);
    ended.raise(end);
}

bool VideoPlayer::input_cancels() const {
    if (!cancel_on_input_ || !input_) return false;
    // Input of the frame the video started in came before it: ignore it.
    if (engine_.time().frame <= started_frame_) return false;
    if (input_->pointer_pressed()) return true;
    // Only touches that began count, so a finger already resting on the screen does not end the
    // video.
    return std::any_of(input_->touches().begin(), input_->touches().end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

void VideoPlayer::animate() {
    if (failed_pending_) {
        finish(VideoEnd::Failed);
        return;
    }
    if (!playing_) return;
    // Tested before the length, so a press in the frame where the video runs out reports
    // Cancelled.
    if (input_cancels()) {
        finish(VideoEnd::Cancelled);
        return;
    }
    const double t = elapsed();
    if (t >= info_.duration) {
        finish(VideoEnd::Finished);
        return;
    }
    if (!decode_frames_) return;
    // Advance to the last frame whose time has come; keep one frame of look-ahead.
    std::string error;
    // With frames at 0, 0.04 and 0.08 s and t = 0.05, a first pass takes 0, replaces it with 0.04,
    // then decodes 0.08 and holds it in next_ for a later call.
    for (;;) {
        if (!have_next_) {
            have_next_ = decoder_.next_frame(next_, error);
            if (!have_next_) {
                // Logged once: after a failure the decoder returns false and leaves this call's
                // fresh error string empty.
                if (!error.empty()) log_line("video: " + error);
                break;  // keep showing the last frame until the length runs out
            }
        }
        // The first frame is taken whatever its time, so a picture shows even if the stream starts
        // above 0.
        if (have_frame_ && next_.time > t) break;
        // Swapping gives the old frame's pixel buffer to next_, where the following decode can
        // reuse it.
        std::swap(frame_, next_);
        have_frame_ = true;
        have_next_ = false;
    }
}

}  // namespace engine
