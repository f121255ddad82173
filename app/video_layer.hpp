#pragma once
// Draws the full-screen video (the logo) over everything else on a black
// background while one plays. A System registered after the renderer, so its
// render step comes after the frame is drawn and before the buffers swap.
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/video/video_player.hpp"

namespace app {

class VideoLayer final : public engine::System {
public:
    VideoLayer(engine::Engine& engine, engine::VideoPlayer& player);
    ~VideoLayer() override;
    VideoLayer(const VideoLayer&) = delete;
    VideoLayer& operator=(const VideoLayer&) = delete;

    void set_output_size(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void render() override;

private:
    struct Gl;
    engine::Engine& engine_;
    engine::VideoPlayer& player_;
    std::unique_ptr<Gl> gl_;
    int width_ = 1280;
    int height_ = 720;
};

}  // namespace app
