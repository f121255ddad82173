#pragma once
// The label images (each string rendered once, see the renderer's text
// cache) kept side by side in a few shared pages, so labels and the panels
// behind them are drawn from one texture in one call. Pages are packed in
// shelves (rows as tall as their tallest image, filled left to right); each
// page keeps a white square at its lower left for plain rectangles.
//
// An image removed leaves a hole that images as short as its shelf fill
// again; the rest is closed when the pages are packed anew (repack); an image that fits no page
// opens a new one (one of its own size when it is larger than a page), so adding never fails and
// never moves an image placed before: the places handed out stay right until
// the next repack, which only runs between frames. No GL here: the renderer
// uploads each page's changed rows.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math/math.hpp"

namespace render {

class TextAtlas {
public:
    using Id = std::uint32_t;
    struct Place {
        int page = 0;
        int x = 0, y = 0;  // texels, from the page's lower left
        int width = 0, height = 0;
        int shelf = 0;  // of the page's shelves
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;  // RGBA8, rows bottom first
        // Rows changed since the renderer last uploaded them: [dirty_y0, dirty_y1).
        int dirty_y0 = 0, dirty_y1 = 0;
        // Shelves: each starts at row `y`, is `height` rows tall, filled up to
        // `x`, and holds `live` images (the white square counts on the first).
        // Each image owns its columns and the gap at their left; the columns
        // of one removed are cleared and `free` (sorted spans) for images of
        // the shelf's height or less. A shelf whose images are all gone is
        // filled again from its left; empty shelves at the top go.
        struct Span {
            int x0 = 0, x1 = 0;
        };
        struct Shelf {
            int y = 0, height = 0, x = 0;
            int live = 0;
            std::vector<Span> free;
        };
        std::vector<Shelf> shelves;
        std::int64_t live_area = 0;  // of the images on it now, texels
    };
    // Empty texels around each image, so filtering never reaches a neighbour.
    static constexpr int kGap = 1;
    // The white square's side; sampled at its middle, filtering sees only white.
    static constexpr int kWhite = 4;

    explicit TextAtlas(int page_size = 1024) : page_size_(page_size) { new_page(0, 0); }

    // Stores a `width` x `height` RGBA8 image (rows bottom first).
    Id add(int width, int height, const std::uint8_t* rgba);
    void remove(Id id);
    const Place& place(Id id) const { return images_.at(id).place; }
    // Texture coordinates of the image's corners (u0, v0, u1, v1).
    engine::Vec4 uv(Id id) const;
    // The middle of a page's white square, in texture coordinates.
    engine::Vec2 white_uv(int page) const;

    // Packs the live images anew, the tallest first, into as few pages as
    // they need, when a page after the first holds no image any more; or the
    // holes make at least a quarter page while the pages ran short of room (a
    // second page was opened, or the one page has under a quarter left); or
    // there are pages of the usual size, holding half a page of images or
    // less, with a quarter page of them removed since the last packing. True
    // when places changed (every page is then dirty whole). There is always a
    // page.
    bool repack_if_worth();
    void repack();

    const std::vector<Page>& pages() const { return pages_; }
    std::size_t size() const { return images_.size(); }
    // Marks a page's rows as uploaded.
    void uploaded(int page) { pages_[static_cast<std::size_t>(page)].dirty_y1 = 0; }

private:
    struct Image {
        Place place;
        std::vector<std::uint8_t> pixels;  // kept for the next repack
    };
    int new_page(int min_width, int min_height);
    std::optional<Place> fit(int page, int width, int height);
    void put(const Image& image);
    static void mark_dirty(Page& page, int y0, int y1);
    // Texels of the free spans: room only images as short as their shelves can use.
    static std::int64_t holes(const Page& page);
    Place place_anywhere(int width, int height);

    int page_size_;
    std::vector<Page> pages_;
    std::unordered_map<Id, Image> images_;
    Id next_id_ = 1;
    std::int64_t removed_since_repack_ = 0;  // texels of the images removed
};

}  // namespace render
