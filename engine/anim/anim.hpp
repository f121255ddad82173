#pragma once
// World animation components: Animator, LegacyAnimation, ParticleEffect,
// PathMover, Minimap, CameraRain and CameraShake.
#include "engine/anim/animator.hpp"
#include "engine/anim/camera_effects.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/anim/particle_effect.hpp"
#include "engine/anim/path_mover.hpp"
#include "engine/anim/tracks.hpp"
#include "engine/core/registry.hpp"

namespace engine {

// Registers every type above under its scene-file name (the class name) with
// its bindable operations.
void register_anim_components(ComponentRegistry& registry);

}  // namespace engine
