#include "app/render/frame_times.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace render {

void FrameTimes::frame_ended(double now) {
    if (!ends_.empty() && now < ends_.back()) ends_.clear();
    ends_.push_back(now);
    // One stamp at or before the window's start is kept: the first frame
    // inside the window is timed from it.
    while (ends_.size() > 2 && ends_[1] <= now - 1.0)
        ends_.pop_front();
}

FrameTimeFigures FrameTimes::figures() const {
    FrameTimeFigures f;
    if (ends_.size() < 2) return f;
    f.frames = static_cast<int>(ends_.size()) - 1;
    const double span = ends_.back() - ends_.front();
    for (std::size_t i = 1; i < ends_.size(); ++i)
        f.longest_ms = std::max(f.longest_ms, (ends_[i] - ends_[i - 1]) * 1e3);
    if (span > 0.0) {
        f.fps = f.frames / span;
        f.mean_ms = span * 1e3 / f.frames;
    }
    return f;
}

std::string FrameTimes::text() const {
    const FrameTimeFigures f = figures();
    if (f.frames == 0 || f.fps <= 0.0) return "-- fps";
    return fmt::format("{:.0f} fps  {:.1f} ms  (longest {:.1f})", f.fps, f.mean_ms, f.longest_ms);
}

void FrameTimes::draw(Overlay& overlay) const {
    if (!shown_) return;
    // A fixed pixel size: the figures are for the player looking closely,
    // not part of the game's scaled UI.
    constexpr float kW = 300.0f, kH = 30.0f, kMargin = 8.0f;
    const PixelRect box{{kMargin, kMargin}, {kMargin + kW, kMargin + kH}};
    overlay.rect(box, engine::Vec4(0.0f, 0.0f, 0.0f, 0.6f));
    TextStyle style;
    style.size = 18;
    style.color = engine::Vec4(0.75f, 1.0f, 0.6f, 1.0f);
    style.align = TextAlign::MiddleLeft;
    style.wrap = false;
    overlay.text({box.min + engine::Vec2(8.0f, 0.0f), box.max}, text(), style);
}

}  // namespace render
