#pragma once
// Everything the physics module offers.
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
