#pragma once
// The size a best-fit UI label that wraps draws at, without the font: the
// largest size within min..max whose lines fit the box's height, the line
// count estimated from the character count (0.55 em a character, lines 1.2 em
// apart). A one-line label is measured with the font instead (the renderer).
#include "engine/math/math.hpp"

namespace engine {
class Text;
}

namespace render {

int estimated_wrapped_size(const engine::Text& text, engine::Vec2 box);

}  // namespace render
