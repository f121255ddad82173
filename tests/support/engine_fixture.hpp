#pragma once
// A small engine with a manual clock for tests: step(n) runs n frames of `dt`.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace testing_support {

struct EngineFixture {
    engine::ManualClock clock;
    engine::Engine eng{{&clock}};
    double dt = 1.0 / 60.0;

    EngineFixture() {
        eng.events().set_recording(true);
        // A plain empty scene 0 so loads and create_object have somewhere to go.
        eng.build_list().push_back({"Empty", [](engine::Scene&, std::string&) { return true; }});
        eng.load_scene_now(0);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(dt);
            eng.frame();
        }
    }
    // Frames until `seconds` of real time have passed.
    void run_for(double seconds) { step(static_cast<int>(seconds / dt + 0.5)); }
};

}  // namespace testing_support
