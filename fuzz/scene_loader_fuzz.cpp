// Feeds arbitrary bytes to the scene loader as a scene file: it must either
// load or fail with a message, never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/scene_loader.hpp"
#include "engine/core/engine.hpp"

namespace {

struct Probe : engine::Component {
    int count = 0;
    float speed = 0;
    std::string label;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Vec3> points;
    void fields(engine::Fields& f) override {
        f("count", count);
        f("speed", speed);
        f("label", label);
        f("target", target);
        f("points", points);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ManualClock clock;
    engine::Engine eng({&clock});
    eng.registry().add<Probe>("Probe");
    // No template folder: template references fail cleanly.
    engine::SceneLoader loader(eng, "/nonexistent-roadwing-assets");
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    engine::Scene scene(eng, "Fuzz", 0, true);
    std::string error;
    if (loader.build_scene_json(scene, doc, "fuzz.json", error)) {
        // A loaded scene dumps without trouble.
        (void)engine::dump_scene(scene, eng);
    }
    return 0;
}
