/*
 * Steps the font size down from the maximum until the estimated lines fit.
 */
#include "app/render/label_fit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui.hpp"

namespace render {

int estimated_wrapped_size(const engine::Text& text, engine::Vec2 box) {
    const float chars = static_cast<float>(text.text.size());
    int fit = text.max_size;
    while (fit > text.min_size) {
        // At least one character a line is assumed, so a zero-width box cannot cause a division by
        // zero.
        const float per_line = std::max(1.0f, box.x / (0.55f * static_cast<float>(fit)));
        const float lines = std::ceil(chars / per_line);
        if (lines * 1.2f * static_cast<float>(fit) <= box.y) break;
        --fit;
    }
    return std::max(fit, text.min_size);
}

}  // namespace render
