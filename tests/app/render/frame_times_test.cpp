// The F3 overlay's figures over the last second of frames, and what it queues.
#include <gtest/gtest.h>

#include <vector>

#include "app/render/frame_times.hpp"

namespace {

struct Case {
    const char* what;
    std::vector<double> ends;  // seconds
    int frames;
    double fps, mean_ms, longest_ms;
};

TEST(FrameTimes, FiguresCoverTheLastSecondOfFrames) {
    std::vector<double> steady, after_hitch, long_run, back_in_time;
    for (int i = 0; i <= 60; ++i)
        steady.push_back(10.0 + i / 60.0);
    // 30 frames of 20 ms, then one of 100 ms.
    for (int i = 0; i <= 30; ++i)
        after_hitch.push_back(i * 0.02);
    after_hitch.push_back(0.7);
    // Three seconds at 50 fps: only the last second counts.
    for (int i = 0; i <= 150; ++i)
        long_run.push_back(i / 50.0);
    // The clock jumps back (a new steady clock): counting starts again there.
    back_in_time = {5.0, 5.5, 6.0, 1.0, 1.01, 1.03};
    const Case cases[] = {
        {"60 fps", steady, 60, 60.0, 1000.0 / 60.0, 1000.0 / 60.0},
        {"a hitch", after_hitch, 31, 31 / 0.7, 700.0 / 31, 100.0},
        {"older frames dropped", long_run, 50, 50.0, 20.0, 20.0},
        {"clock went back", back_in_time, 2, 2 / 0.03, 15.0, 20.0},
    };
    for (const Case& c : cases) {
        render::FrameTimes t;
        for (double e : c.ends)
            t.frame_ended(e);
        const render::FrameTimeFigures f = t.figures();
        EXPECT_EQ(f.frames, c.frames) << c.what;
        EXPECT_NEAR(f.fps, c.fps, 1e-6 * c.fps) << c.what;
        EXPECT_NEAR(f.mean_ms, c.mean_ms, 1e-6 * c.mean_ms) << c.what;
        EXPECT_NEAR(f.longest_ms, c.longest_ms, 1e-6 * c.longest_ms) << c.what;
    }
}

TEST(FrameTimes, TextWaitsForTwoFramesThenShowsRoundedFigures) {
    render::FrameTimes t;
    EXPECT_EQ(t.text(), "-- fps");
    t.frame_ended(1.0);
    EXPECT_EQ(t.text(), "-- fps");
    t.frame_ended(1.025);
    t.frame_ended(1.040);
    EXPECT_EQ(t.text(), "50 fps  20.0 ms  (longest 25.0)");
}

TEST(FrameTimes, QueuesABoxInTheBottomLeftOnlyWhileShown) {
    render::FrameTimes t;
    t.frame_ended(0.0);
    t.frame_ended(0.016);
    render::Overlay overlay;
    t.draw(overlay);
    EXPECT_TRUE(overlay.commands().empty()) << "hidden until F3";
    t.toggle();
    t.draw(overlay);
    ASSERT_EQ(overlay.commands().size(), 2u);
    const render::OverlayCommand& box = overlay.commands()[0];
    const render::OverlayCommand& label = overlay.commands()[1];
    EXPECT_EQ(box.kind, render::OverlayCommand::Quad);
    EXPECT_LT(box.quad.color.a, 1.0f) << "the picture shows through";
    EXPECT_EQ(label.kind, render::OverlayCommand::Label);
    EXPECT_EQ(label.text, t.text());
    // Pixels from the bottom left: the box hugs that corner, the text inside it.
    EXPECT_GE(box.rect.min.x, 0.0f);
    EXPECT_LT(box.rect.min.x, 20.0f);
    EXPECT_GE(box.rect.min.y, 0.0f);
    EXPECT_LT(box.rect.min.y, 20.0f);
    EXPECT_GE(label.rect.min.x, box.rect.min.x);
    EXPECT_GE(label.rect.min.y, box.rect.min.y);
    EXPECT_LE(label.rect.max.x, box.rect.max.x);
    EXPECT_LE(label.rect.max.y, box.rect.max.y);
    t.toggle();
    overlay.clear();
    t.draw(overlay);
    EXPECT_TRUE(overlay.commands().empty()) << "F3 again hides it";
}

}  // namespace
