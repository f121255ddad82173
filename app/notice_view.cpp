#include "app/notice_view.hpp"

#include <algorithm>

namespace app {

void draw_notice(render::Overlay& overlay, const std::string& text, double since, double now,
                 float w, float h) {
    if (text.empty() || now < since || now - since >= notice_seconds) return;
    const float margin = std::max(12.0f, w * 0.05f);
    const float strip = std::max(64.0f, h * 0.11f);
    // Pixels have their origin at the bottom left: the strip sits low, clear
    // of the objective and the coins at the top.
    const render::PixelRect box{{margin, margin}, {w - margin, margin + strip}};
    overlay.rect(box, {0.06f, 0.06f, 0.08f, 0.85f});
    render::TextStyle style;
    style.size = static_cast<int>(std::clamp(h * 0.03f, 16.0f, 28.0f));
    style.color = {1.0f, 0.92f, 0.6f, 1.0f};
    style.align = render::TextAlign::MiddleCenter;
    const render::PixelRect inner{{box.min.x + 16.0f, box.min.y + 8.0f},
                                  {box.max.x - 16.0f, box.max.y - 8.0f}};
    overlay.text(inner, text, style);
}

}  // namespace app
