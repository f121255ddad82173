/*
 * Enters the anim components in the registry under the type names by which the scene loader looks
 * them up. The chained ops tie a name to a member function; the last three types have none.
 */
#include "engine/anim/anim.hpp"

namespace engine {

void register_anim_components(ComponentRegistry& registry) {
    registry.add<Animator>("Animator")
        .op("SetTrigger", &Animator::set_trigger)
        .op("ResetTrigger", &Animator::reset_trigger)
        .op("Play", &Animator::play)
        .op("Stop", &Animator::stop);
    // The explicit argument list selects the play() that takes a string.
    registry.add<LegacyAnimation>("LegacyAnimation")
        .op<LegacyAnimation, const std::string&>("Play", &LegacyAnimation::play)
        .op("Stop", &LegacyAnimation::stop);
    registry.add<ParticleEffect>("ParticleEffect")
        .op("Play", &ParticleEffect::play)
        .op("Stop", &ParticleEffect::stop)
        .op("Clear", &ParticleEffect::clear);
    registry.add<PathMover>("PathMover")
        .op("Play", &PathMover::play)
        .op("Pause", &PathMover::pause)
        .op("Resume", &PathMover::resume)
        .op("Stop", &PathMover::stop);
    registry.add<Minimap>("Minimap");
    registry.add<CameraRain>("CameraRain");
    registry.add<CameraShake>("CameraShake");
}

}  // namespace engine
