// Feeds arbitrary bytes to the scene loader as a scene file, as the game reads
// one (JSON errors as exceptions, a templates folder to reach into): it must
// either load or fail with a message, never crash, leak, read out of bounds or
// fail saying nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    // Templates the inputs can name (Stop, Horn, Nest, Nest2, Loop).
    engine::SceneLoader loader(eng, ROADWING_FUZZ_ASSETS);
    engine::Scene scene(eng, "Fuzz", 0, true);
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (loader.build_scene_text(scene, text, "fuzz.json", error)) {
        // A loaded scene dumps without trouble.
        (void)engine::dump_scene(scene, eng);
    } else if (error.empty()) {
        std::fprintf(stderr, "the scene loader failed without a message\n");
        std::abort();
    }
    return 0;
}
