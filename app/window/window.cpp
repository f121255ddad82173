/*
 * Opens an SDL window with a current OpenGL context, turns SDL events into engine input and
 * callbacks, and presents finished frames. open() is the only way to get a Window: it tries
 * context kinds in turn and hands over one that is ready for GL calls, which the destructor later
 * takes down. In each frame, pump() drains the event queue through mapper_ and swap() then shows
 * what was drawn. refresh_size() keeps the drawable size and the mapper's sizes in step, at
 * opening and after each resize event.
 */
#include "app/window/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace window {

namespace {
SDL_Window* sdl(void* w) {
    return static_cast<SDL_Window*>(w);
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    // Lets controller events arrive while the window lacks focus; SDL drops them otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = fmt::format(
            "no display available ({}); run with --headless to play without a "
            "window",
            SDL_GetError());
        return nullptr;
    }
    // Controllers are optional: a machine without them still gets a window.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // SDL reads the GL attributes when a window is created, so they are set before
    // SDL_CreateWindow, here and in each attempt.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Desktop GL 3.3 core first, OpenGL ES 3.0 where that fails (or only ES
    // when asked). A depth buffer lets the 3D view be drawn straight into
    // the window at full scale; without one (a display that offers none)
    // the renderer draws it into an image of its own at every level and
    // copies it.
    struct Attempt {
        bool es;
        int depth_bits;
    };
    // With gles false the order is desktop with depth 24, desktop with 0, ES with 24, ES with 0;
    // with gles true only the two ES attempts remain.
    std::vector<Attempt> attempts;
    if (!options.gles) attempts.insert(attempts.end(), {{false, 24}, {false, 0}});
    attempts.insert(attempts.end(), {{true, 24}, {true, 0}});
    SDL_Window* w = nullptr;
    SDL_GLContext ctx = nullptr;
    std::vector<std::string> failures;
    // Each attempt makes a window of its own, because the pixel format, depth bits included, is
    // fixed when the window is created.
    for (const Attempt& a : attempts) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            a.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth_bits);
        const char* api = a.es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
        w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options.width, 1), std::max(options.height, 1), flags);
        if (!w) {
            failures.push_back(fmt::format("a window for {}: {}", api, SDL_GetError()));
            continue;
        }
        ctx = SDL_GL_CreateContext(w);
        if (ctx) {
            // A driver may hand out an older context than asked for.
            const int version = epoxy_gl_version();
            // Epoxy reports a version as ten times the major number plus the minor, so 3.3 is 33
            // and 3.0 is 30. A desktop context of 3.1 gives 31 and is turned down, as is a context
            // of the other API. The query needs a current context, which SDL_GL_CreateContext has
            // just provided.
            if (epoxy_is_desktop_gl() != !a.es || version < (a.es ? 30 : 33)) {
                failures.push_back(fmt::format("{}: the driver gave version {}.{}", api,
                                               version / 10, version % 10));
                SDL_GL_DeleteContext(ctx);
                ctx = nullptr;
            }
        } else {
            failures.push_back(fmt::format("{}: {}", api, SDL_GetError()));
        }
        // Leaves w and ctx alive for the Window; a failed attempt destroys its window before the
        // next one starts.
        if (ctx) break;
        SDL_DestroyWindow(w);
        w = nullptr;
    }
    // The loop has already destroyed every window it made, so only the subsystems are left to shut
    // down.
    if (!ctx) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = fmt::format("cannot make an OpenGL context ({}); run with --headless",
                            fmt::join(failures, "; "));
        return nullptr;
    }
    error.clear();
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Window> win(new Window());
    win->window_ = w;
    win->context_ = ctx;
    win->set_vsync(options.vsync);
    // No resize handler can be set yet, so this only fills in the sizes that callers read right
    // after opening.
    win->refresh_size();
    return win;
}

Window::~Window() {
    // The context goes before the window it was made for, and both go before the video subsystem
    // that owns them.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::refresh_size() {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    SDL_GetWindowSize(sdl(window_), &ww, &wh);
    // When no drawable size is reported, the window's size stands in, as if one screen unit were
    // one pixel.
    if (w <= 0 || h <= 0) {
        w = ww;
        h = wh;
    }
    const bool changed = w != drawable_w_ || h != drawable_h_;
    // At least 1 in each direction, so that code dividing by a size never meets zero.
    drawable_w_ = std::max(w, 1);
    drawable_h_ = std::max(h, 1);
    mapper_.set_sizes({static_cast<float>(drawable_w_), static_cast<float>(drawable_h_)},
                      {static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1))});
    // SDL can send both SIZE_CHANGED and RESIZED for one resize; the second finds the size already
    // stored and does not call the handler again. The mapper is updated first, so a handler sees
    // matching sizes.
    if (changed && on_resize_) on_resize_(drawable_w_, drawable_h_);
}

bool Window::pump(engine::Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // Closing does not cut the loop short: the remaining events are still handled. closed_
            // is not reset, so later calls return false too.
            closed_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    refresh_size();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys are released before the callback, so the handler runs with nothing
                    // still held.
                    mapper_.release_all(input);
                    if (on_lifecycle_) on_lifecycle_(Lifecycle::FocusLost);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (on_lifecycle_) on_lifecycle_(Lifecycle::FocusGained);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (on_lifecycle_) on_lifecycle_(Lifecycle::Minimized);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (on_lifecycle_) on_lifecycle_(Lifecycle::Restored);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                default:
                    break;
            }
            continue;
        }
        mapper_.handle(e, input);
    }
    // Runs once per call, even when no event came, after all events have been handled.
    mapper_.update(input);
    return !closed_;
}

void Window::swap() {
    SDL_GL_SwapWindow(sdl(window_));
}

bool Window::set_vsync(int count) {
    // Reduces any count to what SDL accepts: -3 becomes -1, 0 stays 0 and 2 becomes 1.
    const int interval = count < 0 ? -1 : (count == 0 ? 0 : 1);
    if (SDL_GL_SetSwapInterval(interval) == 0) return true;
    // Adaptive sync is not everywhere; fall back to plain sync.
    return interval == -1 && SDL_GL_SetSwapInterval(1) == 0;
}

void Window::set_title(const std::string& title) {
    SDL_SetWindowTitle(sdl(window_), title.c_str());
}

bool Window::gles() const {
    return !epoxy_is_desktop_gl();
}

std::string Window::gl_description() const {
    // glGetString returns unsigned bytes, and null on an error, hence the casts and the question
    // marks below.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return fmt::format("{} / {}", renderer ? renderer : "?", version ? version : "?");
}

}  // namespace window
