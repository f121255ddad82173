#include "app/render/text_atlas.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

namespace {

using render::TextAtlas;

// An image whose every texel names it and its place: (tag, x, y, 255).
std::vector<std::uint8_t> pattern(int tag, int w, int h) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(x),
                                 static_cast<std::uint8_t>(y), 255});
    return px;
}

struct Shown {
    int tag, w, h;
};

// Adds the patterned images `first` to `last` of w x h, noting each as live
// and in `order`.
void add_images(TextAtlas& atlas, std::map<TextAtlas::Id, Shown>& live,
                std::vector<TextAtlas::Id>& order, int first, int last, int w, int h) {
    for (int tag = first; tag <= last; ++tag) {
        const auto px = pattern(tag, w, h);
        const TextAtlas::Id id = atlas.add(w, h, px.data());
        live[id] = {tag, w, h};
        order.push_back(id);
    }
}

// Every live image shows its own texels at its place, with empty texels
// (or the page's edge) all round it; no two places overlap.
void expect_all_shown(const TextAtlas& atlas, const std::map<TextAtlas::Id, Shown>& live) {
    ASSERT_EQ(atlas.size(), live.size());
    for (const auto& [id, s] : live) {
        const TextAtlas::Place& at = atlas.place(id);
        SCOPED_TRACE(testing::Message() << "image " << s.tag);
        ASSERT_LT(static_cast<std::size_t>(at.page), atlas.pages().size());
        const TextAtlas::Page& p = atlas.pages()[static_cast<std::size_t>(at.page)];
        ASSERT_EQ(at.width, s.w);
        ASSERT_EQ(at.height, s.h);
        ASSERT_LE(at.x + at.width, p.width);
        ASSERT_LE(at.y + at.height, p.height);
        auto texel = [&](int x, int y) {
            return &p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                              static_cast<std::size_t>(x)) *
                             4];
        };
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const std::uint8_t* t = texel(at.x + x, at.y + y);
                wrong += t[0] != s.tag || t[1] != static_cast<std::uint8_t>(x) ||
                         t[2] != static_cast<std::uint8_t>(y) || t[3] != 255;
            }
        EXPECT_EQ(wrong, 0);
        int inked_border = 0;
        for (int y = at.y - 1; y <= at.y + at.height; ++y)
            for (int x = at.x - 1; x <= at.x + at.width; ++x) {
                const bool border =
                    x == at.x - 1 || x == at.x + at.width || y == at.y - 1 || y == at.y + at.height;
                if (!border || x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
                inked_border += texel(x, y)[3] != 0;
            }
        EXPECT_EQ(inked_border, 0) << "filtering would reach a neighbour";
    }
}

// The white square is white where its texture coordinates point, on every page.
void expect_white(const TextAtlas& atlas) {
    for (int i = 0; i < static_cast<int>(atlas.pages().size()); ++i) {
        const TextAtlas::Page& p = atlas.pages()[static_cast<std::size_t>(i)];
        const engine::Vec2 uv = atlas.white_uv(i);
        // Linear filtering at that point reads the 2 x 2 texels around it.
        const int x0 = static_cast<int>(uv.x * static_cast<float>(p.width) - 0.5f);
        const int y0 = static_cast<int>(uv.y * static_cast<float>(p.height) - 0.5f);
        for (int y = y0; y <= y0 + 1; ++y)
            for (int x = x0; x <= x0 + 1; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(p.pixels[(static_cast<std::size_t>(y * p.width + x)) * 4 +
                                       static_cast<std::size_t>(c)],
                              255)
                        << "page " << i;
    }
}

TEST(TextAtlas, ImagesArePackedSideBySideEachWithItsOwnTexels) {
    TextAtlas atlas(64);
    std::map<TextAtlas::Id, Shown> live;
    const int sizes[][2] = {{20, 8}, {10, 8}, {30, 5}, {12, 12}, {40, 3}, {5, 5}};
    int tag = 1;
    for (const auto& wh : sizes) {
        const auto px = pattern(tag, wh[0], wh[1]);
        live[atlas.add(wh[0], wh[1], px.data())] = {tag++, wh[0], wh[1]};
    }
    EXPECT_EQ(atlas.pages().size(), 1u);
    expect_all_shown(atlas, live);
    expect_white(atlas);
    // The texture coordinates span the image's texels exactly.
    const TextAtlas::Id first = live.begin()->first;
    const TextAtlas::Place& at = atlas.place(first);
    const engine::Vec4 uv = atlas.uv(first);
    EXPECT_FLOAT_EQ(uv.x * 64.0f, static_cast<float>(at.x));
    EXPECT_FLOAT_EQ(uv.w * 64.0f, static_cast<float>(at.y + at.height));
}

TEST(TextAtlas, AFullAtlasOpensAPageAndRepacksIntoOneOnceImagesLeave) {
    TextAtlas atlas(64);
    std::map<TextAtlas::Id, Shown> live;
    std::vector<TextAtlas::Id> order;
    // 40 images of 14 x 6: four to a shelf, eight shelves above the white
    // square's, so the second page opens at the 33rd.
    add_images(atlas, live, order, 1, 32, 14, 6);
    EXPECT_EQ(atlas.pages().size(), 1u);
    add_images(atlas, live, order, 33, 40, 14, 6);
    ASSERT_EQ(atlas.pages().size(), 2u);
    expect_all_shown(atlas, live);
    // Few holes: not worth a repack yet.
    atlas.remove(order[0]);
    live.erase(order[0]);
    EXPECT_FALSE(atlas.repack_if_worth());
    expect_all_shown(atlas, live);
    // Half the images gone: packed anew into one page, every one still itself.
    for (std::size_t i = 1; i < order.size(); i += 2) {
        atlas.remove(order[i]);
        live.erase(order[i]);
    }
    EXPECT_TRUE(atlas.repack_if_worth());
    EXPECT_EQ(atlas.pages().size(), 1u);
    expect_all_shown(atlas, live);
    expect_white(atlas);
    const TextAtlas::Page& p = atlas.pages()[0];
    EXPECT_EQ(p.dirty_y0, 0);
    EXPECT_EQ(p.dirty_y1, p.height) << "the whole page goes up again";
    // Packed again, the next images fill the room the holes left.
    add_images(atlas, live, order, 41, 50, 14, 6);
    EXPECT_EQ(atlas.pages().size(), 1u);
    expect_all_shown(atlas, live);
    EXPECT_FALSE(atlas.repack_if_worth()) << "nothing removed since the last repack";
}

TEST(TextAtlas, AShelfWhoseImagesAllLeftIsClearedAndFilledAgain) {
    TextAtlas atlas(64);
    std::map<TextAtlas::Id, Shown> live;
    std::vector<TextAtlas::Id> order;
    // A full page: 32 images of 14 x 6 on eight shelves of four.
    add_images(atlas, live, order, 1, 32, 14, 6);
    ASSERT_EQ(atlas.pages().size(), 1u);
    // The third shelf's four leave, one of the fourth's too.
    const int third_y = atlas.place(order[8]).y;
    const TextAtlas::Place thirteenth = atlas.place(order[12]);
    for (std::size_t i = 8; i <= 12; ++i) {
        atlas.remove(order[i]);
        live.erase(order[i]);
    }
    // Four smaller ones take the emptied shelf; no page opens.
    for (int tag = 33; tag <= 36; ++tag) {
        const auto px = pattern(tag, 12, 5);
        const TextAtlas::Id id = atlas.add(12, 5, px.data());
        live[id] = {tag, 12, 5};
        EXPECT_EQ(atlas.place(id).page, 0);
        EXPECT_EQ(atlas.place(id).y, third_y);
    }
    EXPECT_EQ(atlas.pages().size(), 1u);
    // The old images' texels beside them were cleared.
    expect_all_shown(atlas, live);
    const TextAtlas::Page& p = atlas.pages()[0];
    int old_ink = 0;
    for (int y = third_y; y < third_y + 6; ++y)
        for (int x = 4 * 13 + 1; x < p.width; ++x)
            old_ink += p.pixels[(static_cast<std::size_t>(y * p.width + x)) * 4 + 3] != 0;
    EXPECT_EQ(old_ink, 0);
    // The hole the 13th left takes an image as wide; then the page is full.
    const auto px = pattern(40, 14, 6);
    const TextAtlas::Id in_hole = atlas.add(14, 6, px.data());
    live[in_hole] = {40, 14, 6};
    EXPECT_EQ(atlas.place(in_hole).page, 0);
    EXPECT_EQ(atlas.place(in_hole).x, thirteenth.x);
    EXPECT_EQ(atlas.place(in_hole).y, thirteenth.y);
    live[atlas.add(14, 6, px.data())] = {40, 14, 6};
    EXPECT_EQ(atlas.pages().size(), 2u);
    expect_all_shown(atlas, live);
    // Two neighbours leaving make one hole, wide enough for an image twice as wide.
    const TextAtlas::Place fourteenth = atlas.place(order[13]);
    for (std::size_t i = 13; i <= 14; ++i) {
        atlas.remove(order[i]);
        live.erase(order[i]);
    }
    const auto wide = pattern(41, 28, 6);
    const TextAtlas::Id in_both = atlas.add(28, 6, wide.data());
    live[in_both] = {41, 28, 6};
    EXPECT_EQ(atlas.place(in_both).page, 0);
    EXPECT_EQ(atlas.place(in_both).x, fourteenth.x);
    EXPECT_EQ(atlas.place(in_both).y, fourteenth.y);
    expect_all_shown(atlas, live);
}

TEST(TextAtlas, AnImageLargerThanAPageGetsAPageOfItsOwn) {
    TextAtlas atlas(32);
    std::map<TextAtlas::Id, Shown> live;
    const auto small = pattern(1, 8, 8);
    live[atlas.add(8, 8, small.data())] = {1, 8, 8};
    const auto wide = pattern(2, 60, 40);
    live[atlas.add(60, 40, wide.data())] = {2, 60, 40};
    ASSERT_EQ(atlas.pages().size(), 2u);
    EXPECT_GE(atlas.pages()[1].width, 62);
    expect_all_shown(atlas, live);
    expect_white(atlas);
    // A page emptied is worth packing away, however small its hole.
    auto wide_id = std::prev(live.end())->first;
    atlas.remove(wide_id);
    live.erase(wide_id);
    EXPECT_TRUE(atlas.repack_if_worth());
    EXPECT_EQ(atlas.pages().size(), 1u);
    expect_all_shown(atlas, live);
    // Removing everything leaves one empty page with its white square.
    for (const auto& [id, s] : live)
        atlas.remove(id);
    live.clear();
    atlas.repack();
    EXPECT_EQ(atlas.pages().size(), 1u);
    expect_all_shown(atlas, live);
    expect_white(atlas);
}

TEST(TextAtlas, ChangedRowsAreMarkedUntilUploaded) {
    TextAtlas atlas(64);
    atlas.uploaded(0);
    const auto px = pattern(1, 10, 7);
    const TextAtlas::Id id = atlas.add(10, 7, px.data());
    const TextAtlas::Place& at = atlas.place(id);
    const TextAtlas::Page& p = atlas.pages()[0];
    EXPECT_LE(p.dirty_y0, at.y);
    EXPECT_GE(p.dirty_y1, at.y + at.height);
    atlas.uploaded(0);
    EXPECT_LE(atlas.pages()[0].dirty_y1, atlas.pages()[0].dirty_y0);
}

}  // namespace
