/*
 * Runs start-up as a routine that begins once the quality level is set. The routine plays at most
 * one logo, waits for it to end and hands over to AfterVideo, which activates the consent object
 * and goes straight on to scene 1 if consent is already stored. Otherwise OnConsent loads that
 * same scene.
 */
#include "game/frontend/SplashVideo.hpp"

#include "engine/assets/scene_loader.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/video/video_player.hpp"
#include "game/core/runtime.hpp"
#include "game/progress/keys.hpp"

namespace game {

int SplashVideo::qualityForMemory(int memory_mb) {
    if (memory_mb <= 2048) return 0;
    if (memory_mb <= 3600) return 1;
    return 2;
}

std::string SplashVideo::logoFile() const {
    if (dornelSplash) return "Dornel.mp4";
    if (quibSplash) return "Quib.mp4";
    if (mervokSplash) return "Mervok.mp4";
    if (saltreySplash) return "Saltrey.mp4";
    if (fenwixSplash) return "Fenwix.mp4";
    return "";
}

void SplashVideo::on_start() {
    if (auto* platform = engine().get<engine::Platform>()) {
        platform->set_quality_level(qualityForMemory(platform->device_memory_mb()), true);
    }
    start_routine(StartUp());
}

engine::Routine SplashVideo::StartUp() {
    const std::string logo = logoFile();
    auto* player = engine().get<engine::VideoPlayer>();
    auto* loader = engine().get<engine::SceneLoader>();
    if (!logo.empty() && player && loader) {
        // A local of a coroutine lives in its frame, so the flag keeps its place while the routine
        // is suspended and the callback can write to it. The callback ignores how the video ended,
        // so a failure releases the wait just as a finished video does.
        bool ended = false;
        // Every logo name is one of our files in assets/video; a missing one
        // ends as failed at once and start-up goes on.
        player->play(loader->assets_root() / "video" / logo, true,
                     [&ended](engine::VideoEnd) { ended = true; });
        co_await engine::wait_until([&ended] { return ended; });
    } else if (!logo.empty()) {
        engine::log_line("No video player: logo " + logo + " skipped");
    }
    AfterVideo();
}

void SplashVideo::AfterVideo() {
    if (engine::GameObject* c = consent.get()) c->set_active(true);
    // An absent key reads as 0, so a first run stays in this scene until OnConsent is called.
    if (Runtime::store().get_int(keys::ConsentAccepted, 0) == 1) engine().load_scene(1);
}

void SplashVideo::OnConsent() {
    engine().load_scene(1);
}

void SplashVideo::fields(engine::Fields& f) {
    f("dornelSplash", dornelSplash);
    f("quibSplash", quibSplash);
    f("mervokSplash", mervokSplash);
    f("saltreySplash", saltreySplash);
    f("fenwixSplash", fenwixSplash);
    f("consent", consent);
}

}  // namespace game
