#include "app/render/ui_batch.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec4;
using render::Fill;
using render::PixelRect;
using render::QuadStyle;
using render::ScissorBox;
using render::UiBatch;
using render::UiRun;
using render::UiVertex;

constexpr unsigned kPage0 = 7, kPage1 = 8, kSprite = 9;
const Vec2 kWhite0(0.25f, 0.5f), kWhite1(0.75f, 0.125f);

UiBatch batch_with_pages() {
    UiBatch b;
    b.set_white_texels({{kPage0, kWhite0}, {kPage1, kWhite1}});
    return b;
}

QuadStyle coloured(float tag) {
    QuadStyle s;
    s.color = Vec4(tag, 0.0f, 0.0f, 1.0f);
    return s;
}

// The six vertices of quad `q` (two triangles in the strip's order).
std::vector<UiVertex> quad(const UiBatch& b, std::size_t q) {
    const auto& v = b.vertices();
    return {v.begin() + static_cast<std::ptrdiff_t>(q * UiBatch::kQuadVertices),
            v.begin() + static_cast<std::ptrdiff_t>((q + 1) * UiBatch::kQuadVertices)};
}

// A quad's corners by where they lie in it: lower left, lower right, upper
// left, upper right (vertices 0, 1, 2 and 5 of its triangles).
std::array<UiVertex, 4> corners(const UiBatch& b, std::size_t q) {
    const std::vector<UiVertex> v = quad(b, q);
    return {v[0], v[1], v[2], v[5]};
}

TEST(UiBatch, QuadsShareACallUntilTheTextureVariantOrScissorChangesInTheirOrder) {
    UiBatch b = batch_with_pages();
    const PixelRect r{{0.0f, 0.0f}, {10.0f, 10.0f}};
    const PixelRect clip_a{{0.0f, 0.0f}, {5.0f, 5.0f}};
    const PixelRect clip_b{{1.0f, 1.0f}, {5.0f, 5.0f}};
    QuadStyle radial = coloured(5.0f);
    radial.fill = Fill::Radial360;
    radial.fill_amount = 0.5f;
    auto turned = [](float tag) {
        QuadStyle s = coloured(tag);
        s.turn = 0.5f;
        return s;
    };
    b.add_plain(r, coloured(0.0f));     // panel: page 0's white
    b.add(r, coloured(1.0f), kPage0);   // its label
    b.add_plain(r, coloured(2.0f));     // a panel over it
    b.add(r, coloured(3.0f), kSprite);  // an image breaks the run
    b.add_plain(r, coloured(4.0f));     // page 0 again: a new run
    b.add_plain(r, radial);             // the radial variant
    radial.color.r = 6.0f;
    b.add_plain(r, radial);                    // ... shared
    b.add_plain(r, turned(7.0f), &clip_a);     // turned and clipped: scissor
    b.add_plain(r, turned(8.0f), &clip_a);     // the same box shares
    b.add_plain(r, turned(9.0f), &clip_b);     // another box
    b.add_plain(r, coloured(10.0f), &clip_b);  // upright: cut, no scissor
    b.add(r, coloured(11.0f), kPage1);         // text on the second page
    b.add_plain(r, coloured(12.0f));           // a panel joins that page
    struct Expected {
        unsigned texture;
        bool radial;
        std::optional<ScissorBox> scissor;
        std::size_t quads;
    };
    const Expected expected[] = {
        {kPage0, false, std::nullopt, 3},           {kSprite, false, std::nullopt, 1},
        {kPage0, false, std::nullopt, 1},           {kPage0, true, std::nullopt, 2},
        {kPage0, false, ScissorBox{0, 0, 5, 5}, 2}, {kPage0, false, ScissorBox{1, 1, 4, 4}, 1},
        {kPage0, false, std::nullopt, 1},           {kPage1, false, std::nullopt, 2},
    };
    ASSERT_EQ(b.runs().size(), std::size(expected));
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const UiRun& run = b.runs()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(run.texture, expected[i].texture);
        EXPECT_EQ(run.radial, expected[i].radial);
        EXPECT_EQ(run.scissor, expected[i].scissor);
        EXPECT_EQ(run.first, next) << "runs follow one another";
        EXPECT_EQ(run.count, expected[i].quads * UiBatch::kQuadVertices);
        next += run.count;
    }
    ASSERT_EQ(b.vertices().size(), next);
    // Each quad's vertices in the order it was added (its colour is its tag).
    for (std::size_t q = 0; q < 13; ++q)
        for (const UiVertex& v : quad(b, q))
            EXPECT_EQ(v.color.r, static_cast<float>(q)) << "quad " << q;
    // Plain rectangles sample their page's white texel.
    for (const UiVertex& v : quad(b, 0))
        EXPECT_EQ(v.uv, kWhite0);
    for (const UiVertex& v : quad(b, 12))
        EXPECT_EQ(v.uv, kWhite1);
    // The radial ones carry their fill; the others none.
    for (const UiVertex& v : quad(b, 5))
        EXPECT_EQ(v.fill, Vec4(0.5f, 0.0f, 1.0f, 0.0f));
    for (const UiVertex& v : quad(b, 4))
        EXPECT_EQ(v.fill, Vec4(0.0f));
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b.runs().empty());
}

TEST(UiBatch, AnUprightClippedQuadIsCutToTheScissorBoxWithItsTextureCoordinates) {
    struct Case {
        const char* what;
        PixelRect clip;
        bool shown;
        PixelRect rect;  // expected
        Vec4 uv;         // expected
    };
    // The quad: x 10..30, y 10..20, uv 0.2..0.6 across, 0.1..0.5 up.
    const Case cases[] = {
        {"inside: unchanged",
         {{0.0f, 0.0f}, {40.0f, 40.0f}},
         true,
         {{10.0f, 10.0f}, {30.0f, 20.0f}},
         {0.2f, 0.1f, 0.6f, 0.5f}},
        // The clip widens to whole pixels (x 15..40, y 5..19), as the scissor did.
        {"cut left and top",
         {{15.5f, 5.0f}, {40.0f, 18.2f}},
         true,
         {{15.0f, 10.0f}, {30.0f, 19.0f}},
         {0.3f, 0.1f, 0.6f, 0.46f}},
        {"cut right and bottom",
         {{0.0f, 12.0f}, {20.0f, 40.0f}},
         true,
         {{10.0f, 12.0f}, {20.0f, 20.0f}},
         {0.2f, 0.18f, 0.4f, 0.5f}},
        {"outside", {{31.0f, 0.0f}, {50.0f, 40.0f}}, false, {}, {}},
        {"touching its edge only", {{0.0f, 20.0f}, {40.0f, 40.0f}}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiBatch b;
        QuadStyle s;
        s.uv = Vec4(0.2f, 0.1f, 0.6f, 0.5f);
        b.add({{10.0f, 10.0f}, {30.0f, 20.0f}}, s, kSprite, &c.clip);
        if (!c.shown) {
            EXPECT_TRUE(b.empty());
            continue;
        }
        ASSERT_EQ(b.runs().size(), 1u);
        EXPECT_FALSE(b.runs()[0].scissor) << "cut on the CPU, no scissor";
        const auto k = corners(b, 0);
        EXPECT_EQ(k[0].position, c.rect.min);
        EXPECT_EQ(k[3].position, c.rect.max);
        EXPECT_EQ(k[1].position, Vec2(c.rect.max.x, c.rect.min.y));
        EXPECT_EQ(k[2].position, Vec2(c.rect.min.x, c.rect.max.y));
        for (int a = 0; a < 2; ++a) {
            EXPECT_NEAR(k[0].uv[a], c.uv[a], 1e-6f);
            EXPECT_NEAR(k[3].uv[a], c.uv[a + 2], 1e-6f);
            // The radial fill's frame is the quad before the cut.
            EXPECT_NEAR(k[0].local[a], (c.rect.min[a] - 10.0f) / (a == 0 ? 20.0f : 10.0f), 1e-6f);
            EXPECT_NEAR(k[3].local[a], (c.rect.max[a] - 10.0f) / (a == 0 ? 20.0f : 10.0f), 1e-6f);
        }
    }
}

TEST(UiBatch, AStraightFillIsCutBeforeTheClip) {
    UiBatch b;
    QuadStyle s;
    s.fill = Fill::Horizontal;
    s.fill_amount = 0.5f;
    const PixelRect clip{{30.0f, 0.0f}, {100.0f, 10.0f}};
    b.add({{0.0f, 0.0f}, {100.0f, 10.0f}}, s, kSprite, &clip);
    const auto k = corners(b, 0);
    EXPECT_EQ(k[0].position, Vec2(30.0f, 0.0f));
    EXPECT_EQ(k[3].position, Vec2(50.0f, 10.0f));
    EXPECT_NEAR(k[0].uv.x, 0.3f, 1e-6f);
    EXPECT_NEAR(k[3].uv.x, 0.5f, 1e-6f);
    // An empty fill adds nothing.
    s.fill_amount = 0.0f;
    b.clear();
    b.add({{0.0f, 0.0f}, {100.0f, 10.0f}}, s, kSprite);
    EXPECT_TRUE(b.empty());
}

TEST(UiBatch, ATurnedQuadIsTurnedAboutItsCentreOnTheCpu) {
    UiBatch b;
    QuadStyle s;
    s.turn = 1.57079632679f;  // a quarter turn anticlockwise
    b.add({{0.0f, 0.0f}, {20.0f, 10.0f}}, s, kSprite);
    const auto k = corners(b, 0);
    // About the centre (10, 5): the lower left corner goes to the lower right.
    const Vec2 want[] = {{15.0f, -5.0f}, {15.0f, 15.0f}, {5.0f, -5.0f}, {5.0f, 15.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(k[i].position.x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(k[i].position.y, want[i].y, 1e-4f) << i;
    }
    // Its texture turns with it.
    EXPECT_EQ(k[0].uv, Vec2(0.0f, 0.0f));
    EXPECT_EQ(k[3].uv, Vec2(1.0f, 1.0f));
}

TEST(UiBatch, TheScissorBoxIsTheClipWidenedToWholePixels) {
    EXPECT_EQ(render::scissor_box({{10.2f, 5.9f}, {20.1f, 8.0f}}), (ScissorBox{10, 5, 11, 3}));
    EXPECT_EQ(render::scissor_box({{-3.5f, 2.0f}, {-4.0f, 2.0f}}), (ScissorBox{-4, 2, 0, 0}));
}

}  // namespace
