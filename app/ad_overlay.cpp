/*
 * Paints the adverts the ad service reports as showing and turns presses and keys into calls on
 * that service, holding no advert state of its own. Drawing and hit testing take their rectangles
 * from the same banner_rect and close_button helpers, so both must be given the same screen size.
 * Input enters through route_input, which hands a pending press to press and closes by key through
 * close.
 */
#include "app/ad_overlay.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace app {

namespace {
render::PixelRect rect_of(const engine::ScreenRect& r) {
    return {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
}
// Half-open, so a point on the edge shared by two touching rectangles belongs to just one of them.
bool inside(const render::PixelRect& r, engine::Vec2 p) {
    return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}
render::TextStyle style(int size, engine::Vec4 color) {
    render::TextStyle t;
    t.size = size;
    t.color = color;
    t.align = render::TextAlign::MiddleCenter;
    return t;
}
}  // namespace

// Sits 16 pixels in from the top right corner, with y growing upwards. The side is 8% of the
// height but at least 48: at 1920 x 1080 it is 86.4, spanning x 1817.6 to 1904.
render::PixelRect AdOverlayView::close_button(float w, float h) {
    const float s = std::max(48.0f, h * 0.08f);
    return {{w - s - 16.0f, h - s - 16.0f}, {w - 16.0f, h - 16.0f}};
}

void AdOverlayView::draw(render::Overlay& overlay, float w, float h, double now) const {
    for (const engine::ShownBanner& b : ads_.visible_banners()) {
        const render::PixelRect r = rect_of(engine::LocalAdService::banner_rect(b.layout, w, h));
        overlay.rect(r, {0.95f, 0.78f, 0.15f, 0.95f});
        overlay.text(r, fmt::format("Advert (placement {})", b.placement),
                     style(18, {0.1f, 0.1f, 0.1f, 1.0f}));
    }
    const auto& up = ads_.overlay();
    if (!up) return;
    const render::PixelRect screen{{0, 0}, {w, h}};
    overlay.rect(screen, {0.05f, 0.07f, 0.12f, 0.97f});
    if (up->kind == engine::AdOverlay::Kind::Interstitial) {
        overlay.text(screen, fmt::format("A full-screen advert (placement {})", up->placement),
                     style(40, {1, 1, 1, 1}));
        const render::PixelRect close = close_button(w, h);
        if (ads_.interstitial_close_available()) {
            overlay.rect(close, {0.85f, 0.2f, 0.2f, 1.0f});
            overlay.text(close, "X", style(32, {1, 1, 1, 1}));
        } else {
            // Rounded up, so 0.2 seconds left still reads 1; now must be on the same clock as
            // ends_at, and a passed end reads 0.
            const int left = static_cast<int>(std::ceil(std::max(0.0, up->ends_at - now)));
            overlay.text(close, std::to_string(left), style(28, {0.7f, 0.7f, 0.7f, 1}));
        }
    } else {
        const int left = static_cast<int>(std::ceil(ads_.rewarded_seconds_left()));
        overlay.text(screen, fmt::format("Rewarded video: {} s", left), style(44, {1, 1, 1, 1}));
        const render::PixelRect close = close_button(w, h);
        overlay.rect(close, {0.4f, 0.4f, 0.45f, 1.0f});
        overlay.text(close, "X", style(32, {1, 1, 1, 1}));
    }
}

// Needs an advert to be up, since the overlay is dereferenced unchecked; both callers test for one
// first.
void AdOverlayView::close() {
    if (ads_.overlay()->kind == engine::AdOverlay::Kind::Interstitial) {
        ads_.close_interstitial();  // refused while its close delay runs
    } else {
        ads_.close_rewarded();
    }
}

void AdOverlayView::route_input(engine::Input& input, float w, float h) {
    // Withheld from the frame an advert is up to the frame it closes in, so
    // neither the press nor the key that closes it reaches the game.
    const bool full_screen = ads_.overlay().has_value();
    if (auto at = input.pending_press(); at && press(*at, w, h)) input.cancel_pending_presses();
    // Asked again because the press above may have closed the advert; full_screen keeps the
    // earlier answer for set_withheld.
    if (full_screen && ads_.overlay()) {
        const bool interstitial = ads_.overlay()->kind == engine::AdOverlay::Kind::Interstitial;
        if (input.pending_key_down("back") ||
            (interstitial && (input.pending_key_down("submit") || input.pending_key_down("space"))))
            close();
    }
    input.set_withheld(full_screen);
}

bool AdOverlayView::press(engine::Vec2 point, float w, float h) {
    const auto& up = ads_.overlay();
    if (up) {
        if (inside(close_button(w, h), point)) {
            close();
        } else if (up->kind == engine::AdOverlay::Kind::Interstitial) {
            ads_.click_interstitial();
        }
        return true;  // a full-screen advert takes every press
    }
    // Reached only with no full-screen advert up; the first banner containing the point takes the
    // press.
    for (const engine::ShownBanner& b : ads_.visible_banners()) {
        if (inside(rect_of(engine::LocalAdService::banner_rect(b.layout, w, h)), point)) {
            ads_.click_banner(b.view);
            return true;
        }
    }
    return false;
}

}  // namespace app
