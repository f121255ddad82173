#pragma once
// The frame-time overlay a player turns on with F3: frames per second and
// milliseconds a frame over the last second of real time, in a small box in
// the bottom left corner (the HUD's minimap and goal line hold the top). It is fed one timestamp a
// frame (seconds of a steady clock, not the game's scaled time: a paused game still draws frames).
#include <deque>
#include <string>

#include "app/render/overlay.hpp"

namespace render {

struct FrameTimeFigures {
    int frames = 0;           // frames that ended within the last second
    double fps = 0.0;         // frames per second over that second
    double mean_ms = 0.0;     // milliseconds a frame, averaged over it
    double longest_ms = 0.0;  // its longest frame
};

class FrameTimes {
public:
    void toggle() { shown_ = !shown_; }
    bool shown() const { return shown_; }
    // A frame ended at `now` seconds. Timestamps older than a second before
    // it are dropped; a clock that goes back starts the count anew.
    void frame_ended(double now);
    FrameTimeFigures figures() const;
    // "60 fps  16.7 ms  (longest 18.3)"; "-- fps" until two frames are seen.
    std::string text() const;
    // Queues the box and its text into the bottom left corner of `overlay`
    // (nothing while hidden).
    void draw(Overlay& overlay) const;

private:
    std::deque<double> ends_;  // frame ends within the last second, oldest first
    bool shown_ = false;
};

}  // namespace render
