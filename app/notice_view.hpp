#pragma once
// A short message for the player drawn over the game for a few seconds (the
// store's "progress cannot be saved right now: the disk is full"): a dark
// strip near the bottom of the screen, no buttons, gone by itself.
#include <string>

#include "app/render/overlay.hpp"

namespace app {

// How long a notice stays, in real seconds.
inline constexpr double notice_seconds = 8.0;

// Draws TEXT, shown since SINCE, at time NOW (both unscaled seconds) on a
// screen of W x H pixels; nothing once notice_seconds have passed.
void draw_notice(render::Overlay& overlay, const std::string& text, double since, double now,
                 float w, float h);

}  // namespace app
