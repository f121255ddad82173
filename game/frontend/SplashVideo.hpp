#pragma once
// The first scene's start-up: quality level from device memory, one logo video,
// then the consent object, then the menu scene.
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

class SplashVideo : public engine::Component {
public:
    bool dornelSplash = false;
    bool quibSplash = false;
    bool mervokSplash = false;
    bool saltreySplash = false;
    bool fenwixSplash = false;
    engine::Ref<engine::GameObject> consent;

    // Device memory in MB -> quality level: up to 2048 -> 0, up to 3600 -> 1, else 2.
    static int qualityForMemory(int memory_mb);
    // The logo file of the first flag set, in declaration order; empty if none.
    std::string logoFile() const;

    void on_start() override;
    // Bound to the consent dialog's answer buttons, after Yes or No.
    void OnConsent();
    void fields(engine::Fields& f) override;

private:
    engine::Routine StartUp();
    void AfterVideo();
};

}  // namespace game
