#include "app/windowed.hpp"

#include <chrono>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/ad_overlay.hpp"
#include "app/notice_view.hpp"
#include "app/render/display_settings.hpp"
#include "app/render/frame_times.hpp"
#include "app/render/renderer.hpp"
#include "app/video_layer.hpp"
#include "app/window/window.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/sdl_audio_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/local_ad_service.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"

namespace app {

namespace {

// Focus loss, minimising or the background: the level pauses as its pause
// button does and the sound goes quiet; coming back shows the pause dialog.
void on_lifecycle(GameApp& game, window::Lifecycle l) {
    auto* audio = game.engine().get<engine::AudioSystem>();
    const bool away = l == window::Lifecycle::FocusLost || l == window::Lifecycle::Minimized;
    if (audio) audio->backend().set_muted(away);
    if (!away) return;
    auto& controller = game::Gameplay_Script_Handler::_instance;
    if (controller && controller->is_active_and_enabled() &&
        !controller->level_complete_or_fail_event && controller->pause_dailoug &&
        !controller->pause_dailoug->active_self()) {
        controller->pause_game_play();
    }
}

// The console of the windowed game reads the terminal: the back-quote key opens
// it (a prompt), each line typed then runs as a script line between frames.
class TerminalConsole {
public:
    TerminalConsole() {
        reader_ = std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
        });
        reader_.detach();  // blocked in getline until the program ends
    }
    void toggle() {
        open_ = !open_;
        std::cout << (open_ ? "console open; type commands (help: roadwing --help)\nconsole> "
                            : "console closed\n")
                  << std::flush;
    }
    void run_pending(engine::Console& console) {
        std::deque<std::string> lines;
        {
            std::lock_guard lock(mutex_);
            lines.swap(lines_);
        }
        if (!open_) return;
        for (const std::string& line : lines) {
            const engine::ConsoleResult r = console.execute(line);
            if (!r.message.empty()) std::cout << r.message << "\n";
            std::cout << "console> " << std::flush;
        }
    }

private:
    std::thread reader_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
    bool open_ = false;
};

}  // namespace

int run_windowed(GameOptions options, const WindowedOptions& wo) {
    std::string error;
    window::WindowOptions win_options;
    win_options.width = wo.width;
    win_options.height = wo.height;
    win_options.hidden = wo.hidden;
    win_options.gles = wo.gles;
    auto win = window::Window::open(win_options, error);
    if (!win) {
        std::cerr << "Cannot open a window: " << error << "\n"
                  << "Run 'roadwing --headless' to play without a display (see --help).\n";
        return 2;
    }
    // Key and pad bindings: the defaults, changed by input.json in the data
    // directory when the player wrote one.
    {
        const std::filesystem::path data =
            options.data_dir.empty() ? engine::default_data_dir() : options.data_dir;
        window::Bindings bindings = window::Bindings::defaults();
        if (!bindings.apply_file(data / "input.json", error)) {
            std::cerr << error << "\n";
            return 2;
        }
        win->input_mapper().set_bindings(std::move(bindings));
    }

    options.headless = false;
    GameApp game(options);
    std::string audio_error;
    if (auto sdl = engine::SdlAudioBackend::open(audio_error)) {
        game.set_audio_backend(std::move(sdl));
    } else {
        engine::log_line("No sound card (" + audio_error + "); playing without sound");
    }
    if (game.start(error) != 0) {
        if (!error.empty()) std::cerr << error << "\n";
        return 2;
    }
    for (const std::string& name : win->input_mapper().bindings().action_names())
        game.console().key_names.insert(name);
    for (const std::string& name : win->input_mapper().bindings().axis_names())
        game.console().axis_names.insert(name);

    render::RendererOptions ro;
    ro.assets_dir = game.options().assets;
    ro.materials = &game.materials();
    ro.width = win->drawable_width();
    ro.height = win->drawable_height();
    ro.quality_level = game.platform().quality_level();
    auto renderer = render::Renderer::create(game.engine(), ro, error);
    if (!renderer) {
        std::cerr << "The renderer cannot start: " << error << "\n";
        return 2;
    }
    game.ui().set_screen_size(win->drawable_width(), win->drawable_height());
    game.ui().set_sprite_size_lookup(
        [&renderer](std::string_view s) { return renderer->sprite_size(s); });
    std::optional<VideoLayer> video;
    if (game.video()) {
        video.emplace(game.engine(), *game.video());
        video->set_output_size(win->drawable_width(), win->drawable_height());
    }
    win->set_resize_handler([&](int w, int h) {
        renderer->set_output_size(w, h);
        game.ui().set_screen_size(w, h);
        if (video) video->set_output_size(w, h);
    });
    win->set_lifecycle_handler([&](window::Lifecycle l) { on_lifecycle(game, l); });
    // The platform's vibration (a level completed or failed, a stunt zone)
    // is a gamepad rumble on desktop.
    if (auto* linux_platform = dynamic_cast<engine::LinuxPlatform*>(&game.platform())) {
        linux_platform->set_vibrate_handler([&win] { win->input_mapper().rumble(0.4); });
    }

    game.screenshot = [&renderer](const std::string& file, std::string& e) {
        return renderer->save_screenshot(file, e);
    };
    std::optional<AdOverlayView> ads;
    if (game.ads()) ads.emplace(*game.ads());
    render::DisplaySettings display;
    std::int64_t frames = 0;
    const std::int64_t limit = options.frames.value_or(-1);
    // A script runs first, frame by frame as the console's waits ask, drawing
    // as it goes (scripted screenshots of a level).
    if (!options.script.empty()) {
        const engine::ConsoleResult r = game.console().run_file(options.script);
        if (r.status != 0) {
            std::cerr << r.message << "\n";
            return r.status;
        }
        if (game.status() != 0) return game.status();
        if (r.quit) return 0;
    }
    TerminalConsole terminal;
    // F3: frames per second and milliseconds of the last second, over the picture.
    render::FrameTimes frame_times;
    const auto steady_seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    while (win->pump(game.input())) {
        if (game.input().key_down("console")) terminal.toggle();
        if (game.input().key_down("frame_times")) frame_times.toggle();
        terminal.run_pending(game.console());
        const float w = static_cast<float>(win->drawable_width());
        const float h = static_cast<float>(win->drawable_height());
        if (ads) {
            ads->route_input(game.input(), w, h);
            ads->draw(renderer->overlay(), w, h, game.engine().time().unscaled_time);
        }
        draw_notice(renderer->overlay(), game.notice(), game.notice_since(),
                    game.engine().time().unscaled_time, w, h);
        display.follow(game.platform(), *renderer, [&](int n) { win->set_vsync(n); });
        frame_times.draw(renderer->overlay());
        game.run_frames(1);
        // A scene the game asked for failed to load (the engine logged why):
        // the run cannot go on, and must not sit on a frozen frame.
        if (game.status() != 0) return game.status();
        win->swap();
        frame_times.frame_ended(steady_seconds());
        ++frames;
        if (game.quit_requested()) break;
        if (limit >= 0 && frames >= limit) break;
    }
    if (!wo.screenshot.empty()) {
        if (!renderer->save_screenshot(wo.screenshot, error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    return 0;
}

}  // namespace app
