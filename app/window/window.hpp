#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (or an OpenGL ES
// 3.0 one where desktop GL is missing or ES is asked for), its event pump
// feeding engine::Input through an InputMapper, and the buffer swap.
//
//   std::string error;
//   auto win = window::Window::open({}, error);   // nullptr: no display (see error)
//   win->set_lifecycle_handler([&](window::Lifecycle l) { ... });
//   while (win->pump(input)) { engine.frame(); win->swap(); }
#include <functional>
#include <memory>
#include <string>

#include "app/window/input_mapper.hpp"
#include "engine/input/input.hpp"

namespace window {

struct WindowOptions {
    std::string title = "Roadwing";
    int width = 1280;  // screen coordinates
    int height = 720;
    bool resizable = true;
    int vsync = 1;        // frames per swap; 0 off (see set_vsync)
    bool hidden = false;  // tests and screenshots
    // Only an OpenGL ES 3.0 context (as phones have); otherwise desktop GL
    // 3.3 core first and ES 3.0 where that cannot be had.
    bool gles = false;
};

enum class Lifecycle { FocusLost, FocusGained, Minimized, Restored };

class Window {
public:
    // Opens the window and makes its GL context current. nullptr with `error`
    // saying why (no display, neither GL 3.3 nor ES 3.0) when it cannot.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event and feeds `input`; false once the player
    // has closed the window (or the system asked the program to quit).
    bool pump(engine::Input& input);
    void swap();

    int drawable_width() const { return drawable_w_; }
    int drawable_height() const { return drawable_h_; }
    // Called with the new drawable size in pixels after a resize.
    void set_resize_handler(std::function<void(int, int)> handler) {
        on_resize_ = std::move(handler);
    }
    void set_lifecycle_handler(std::function<void(Lifecycle)> handler) {
        on_lifecycle_ = std::move(handler);
    }
    // 0 off, 1 every frame, -1 adaptive; other counts swap every frame. False
    // when the driver refuses (the previous setting stays).
    bool set_vsync(int count);
    void set_title(const std::string& title);

    InputMapper& input_mapper() { return mapper_; }
    bool close_requested() const { return closed_; }
    // Whether the context is OpenGL ES rather than desktop GL.
    bool gles() const;
    // "Mesa llvmpipe ... 4.5 core" style description of the context.
    std::string gl_description() const;

private:
    Window() = default;
    void refresh_size();

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    int drawable_w_ = 0, drawable_h_ = 0;
    bool closed_ = false;
    InputMapper mapper_;
    std::function<void(int, int)> on_resize_;
    std::function<void(Lifecycle)> on_lifecycle_;
};

}  // namespace window
