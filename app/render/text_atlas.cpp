/*
 * Packs label images into the shelves of a few pages held in memory, and keeps a copy of each
 * image so that the pages can be rebuilt from nothing. Adding finds a place, trying the pages in
 * order before opening a new one, then copies the texels in; removing clears them and gives the
 * columns back to the shelf. Both widen the page's range of dirty rows, which the uploader resets.
 * Ids survive a repack but places do not, so texture coordinates must be fetched again after one.
 */
#include "app/render/text_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

constexpr std::size_t kTexel = 4;  // bytes, RGBA8

std::size_t offset(int width, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           kTexel;
}

}  // namespace

// Returns the new page's index. The three gaps in the height lie below the white square, between
// it and the image's shelf, and above that shelf: a 2000 x 1500 image gets a page of 2002 x 1507,
// its shelf starting at row 6.
int TextAtlas::new_page(int min_width, int min_height) {
    Page p;
    // A larger image gets a page of its own size, beside the white square's shelf.
    p.width = std::max(page_size_, min_width + 2 * kGap);
    p.height = std::max(page_size_, min_height + kWhite + 3 * kGap);
    p.pixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * kTexel,
                    0);
    p.dirty_y0 = 0;
    p.dirty_y1 = p.height;
    pages_.push_back(std::move(p));
    const int page = static_cast<int>(pages_.size()) - 1;
    // Taken first, so the square lands at (kGap, kGap), where white_uv expects it. It has no id
    // and cannot be removed, so its shelf's live count never falls to 0 and a page always has a
    // shelf.
    const Place white = *fit(page, kWhite, kWhite);
    Page& q = pages_.back();
    for (int y = white.y; y < white.y + kWhite; ++y)
        std::memset(&q.pixels[offset(q.width, white.x, y)], 0xff,
                    static_cast<std::size_t>(kWhite) * kTexel);
    return page;
}

// Reserves the place and counts it as live on its shelf, but writes no texels; put does that.
// Returns nothing, and changes nothing, when the page has no room.
std::optional<TextAtlas::Place> TextAtlas::fit(int page, int width, int height) {
    Page& p = pages_[static_cast<std::size_t>(page)];
    // Of the shelves tall enough with room (a free span or the room after
    // the last image), one of those closest to the image's height, the
    // lowest; else a new shelf above the last.
    Page::Shelf* best = nullptr;
    Page::Span* best_span = nullptr;
    for (Page::Shelf& s : p.shelves) {
        // Shelves are stored from the bottom up, so skipping equal heights keeps the lowest. A
        // much taller shelf is still taken before a new one is opened.
        if (s.height < height || (best && s.height >= best->height)) continue;
        Page::Span* span = nullptr;
        for (Page::Span& f : s.free) {
            if (f.x1 - f.x0 >= kGap + width) {
                span = &f;
                break;
            }
        }
        if (!span && s.x + kGap + width + kGap > p.width) continue;
        best = &s;
        best_span = span;
    }
    if (!best) {
        const int y =
            p.shelves.empty() ? kGap : p.shelves.back().y + p.shelves.back().height + kGap;
        if (y + height + kGap > p.height || kGap + width + kGap > p.width) return std::nullopt;
        p.shelves.push_back({y, height, 0, 0, {}});
        best = &p.shelves.back();
    }
    Place at;
    at.page = page;
    at.y = best->y;
    at.width = width;
    at.height = height;
    // Stored as an index, since the shelves' vector may reallocate. It stays right because shelves
    // are only added or dropped at the end.
    at.shelf = static_cast<int>(best - p.shelves.data());
    if (best_span) {
        // The span's right end is the gap of the image after it (or the
        // page's edge room left when the shelf was cut back).
        at.x = best_span->x0 + kGap;
        // What is left stays a free span: an image 6 wide put in {0, 11} takes columns 1 to 6 and
        // leaves {7, 11}.
        best_span->x0 = at.x + width;
        if (best_span->x0 >= best_span->x1)
            best->free.erase(best->free.begin() + (best_span - best->free.data()));
    } else {
        at.x = best->x + kGap;
        best->x = at.x + width;
    }
    ++best->live;
    return at;
}

std::int64_t TextAtlas::holes(const Page& page) {
    std::int64_t n = 0;
    for (const Page::Shelf& s : page.shelves)
        for (const Page::Span& f : s.free)
            n += static_cast<std::int64_t>(f.x1 - f.x0) * s.height;
    return n;
}

void TextAtlas::put(const Image& image) {
    const Place& at = image.place;
    Page& p = pages_[static_cast<std::size_t>(at.page)];
    for (int y = 0; y < at.height; ++y)
        std::memcpy(&p.pixels[offset(p.width, at.x, at.y + y)],
                    &image.pixels[offset(at.width, 0, y)],
                    static_cast<std::size_t>(at.width) * kTexel);
    p.live_area += static_cast<std::int64_t>(at.width) * at.height;
    mark_dirty(p, at.y, at.y + at.height);
}

void TextAtlas::mark_dirty(Page& p, int y0, int y1) {
    // An empty range is replaced, not widened: uploaded() resets only dirty_y1, so dirty_y0 is
    // stale. After [100, 0), rows 200 to 220 must give [200, 220), not [100, 220).
    if (p.dirty_y1 <= p.dirty_y0) {
        p.dirty_y0 = y0;
        p.dirty_y1 = y1;
    } else {
        p.dirty_y0 = std::min(p.dirty_y0, y0);
        p.dirty_y1 = std::max(p.dirty_y1, y1);
    }
}

TextAtlas::Place TextAtlas::place_anywhere(int width, int height) {
    for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
        if (auto at = fit(page, width, height)) return *at;
    }
    // Cannot come back empty, as new_page sizes the page to hold this image as well as the white
    // square.
    return *fit(new_page(width, height), width, height);
}

TextAtlas::Id TextAtlas::add(int width, int height, const std::uint8_t* rgba) {
    Image image;
    // Clamped before the casts to size_t, where a negative side would become a huge length.
    width = std::max(width, 0);
    height = std::max(height, 0);
    image.pixels.assign(
        rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kTexel);
    image.place = place_anywhere(width, height);
    put(image);
    const Id id = next_id_++;
    images_.emplace(id, std::move(image));
    return id;
}

void TextAtlas::remove(Id id) {
    auto it = images_.find(id);
    if (it == images_.end()) return;
    // A copy, because the erase below destroys the image that holds it.
    const Place at = it->second.place;
    images_.erase(it);
    Page& p = pages_[static_cast<std::size_t>(at.page)];
    p.live_area -= static_cast<std::int64_t>(at.width) * at.height;
    removed_since_repack_ += static_cast<std::int64_t>(at.width) * at.height;
    // Its texels cleared, so no old texel lies beside an image put there later.
    for (int y = at.y; y < at.y + at.height; ++y)
        std::memset(&p.pixels[offset(p.width, at.x, y)], 0,
                    static_cast<std::size_t>(at.width) * kTexel);
    mark_dirty(p, at.y, at.y + at.height);
    Page::Shelf& shelf = p.shelves[static_cast<std::size_t>(at.shelf)];
    --shelf.live;
    // Its columns and the gap before them join the free spans beside them;
    // a span reaching the room after the last image joins that room.
    Page::Span freed{at.x - kGap, at.x + at.width};
    // Images 10 and 20 wide own {0, 11} and {11, 32}. Removing the first inserts {0, 11}; removing
    // the second then merges both into {0, 32}, which reaches shelf.x = 32, so the shelf is cut
    // back to 0 and no span is stored.
    auto next = std::lower_bound(shelf.free.begin(), shelf.free.end(), freed.x0,
                                 [](const Page::Span& f, int x) { return f.x0 < x; });
    if (next != shelf.free.end() && next->x0 == freed.x1) {
        freed.x1 = next->x1;
        next = shelf.free.erase(next);
    }
    if (next != shelf.free.begin() && std::prev(next)->x1 == freed.x0) {
        freed.x0 = std::prev(next)->x0;
        next = shelf.free.erase(std::prev(next));
    }
    if (freed.x1 >= shelf.x)
        shelf.x = freed.x0;
    else
        shelf.free.insert(next, freed);
    if (shelf.live == 0) {
        shelf.free.clear();
        shelf.x = 0;
    }
    // Only the topmost shelves go: an empty one lower down keeps its index and rows, on which the
    // places above it depend. The white square's shelf ends the loop.
    while (p.shelves.back().live == 0)
        p.shelves.pop_back();
}

engine::Vec4 TextAtlas::uv(Id id) const {
    const Place& at = place(id);
    const Page& p = pages_[static_cast<std::size_t>(at.page)];
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    return {static_cast<float>(at.x) / w, static_cast<float>(at.y) / h,
            static_cast<float>(at.x + at.width) / w, static_cast<float>(at.y + at.height) / h};
}

engine::Vec2 TextAtlas::white_uv(int page) const {
    const Page& p = pages_[static_cast<std::size_t>(page)];
    // The square sits at (kGap, kGap): the first place of every page.
    const float mid = static_cast<float>(kGap) + static_cast<float>(kWhite) * 0.5f;
    return {mid / static_cast<float>(p.width), mid / static_cast<float>(p.height)};
}

bool TextAtlas::repack_if_worth() {
    std::int64_t holes_area = 0, live = 0;
    bool page_emptied = false, usual_size = true;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const Page& p = pages_[i];
        holes_area += holes(p);
        live += p.live_area;
        // Page 0 is left out, since an atlas without images keeps it empty and would otherwise
        // repack at every call.
        page_emptied = page_emptied || (i > 0 && p.live_area == 0);
        usual_size = usual_size && p.width == page_size_ && p.height == page_size_;
    }
    // What the last page can still take above its shelves.
    const Page& last = pages_.back();
    const Page::Shelf& top = last.shelves.back();
    const std::int64_t room =
        static_cast<std::int64_t>(last.width) * (last.height - (top.y + top.height));
    const std::int64_t page_area = static_cast<std::int64_t>(page_size_) * page_size_;
    const bool short_of_room = pages_.size() > 1 || room < page_area / 4;
    // The removed area is reset by each repack, so images whose shapes need two pages even at half
    // a page of area are not packed again at every call. With pages of 1024, this takes 524288
    // live texels or fewer and at least 262144 removed.
    const bool fewer_pages = pages_.size() > 1 && usual_size && live <= page_area / 2 &&
                             removed_since_repack_ >= page_area / 4;
    if (!page_emptied && !fewer_pages && (holes_area < page_area / 4 || !short_of_room))
        return false;
    repack();
    return true;
}

void TextAtlas::repack() {
    std::vector<std::pair<Id, Image*>> live;
    live.reserve(images_.size());
    for (auto& [id, image] : images_)
        live.emplace_back(id, &image);
    // Tallest first, because a shelf takes images of its own height or less, so later ones can
    // fill up the rows already begun. The id breaks ties, which keeps the result independent of
    // the map's order.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        const Place& p = a.second->place;
        const Place& q = b.second->place;
        if (p.height != q.height) return p.height > q.height;
        if (p.width != q.width) return p.width > q.width;
        return a.first < b.first;
    });
    // Drops the page texels too; put restores them from each image's own copy and counts live_area
    // up again from 0.
    pages_.clear();
    removed_since_repack_ = 0;
    for (auto& [id, image] : live) {
        image->place = place_anywhere(image->place.width, image->place.height);
        put(*image);
    }
    // repack_if_worth reads the last page and its top shelf without a check, so one page must
    // exist even with no images.
    if (pages_.empty()) new_page(0, 0);
    for (Page& p : pages_) {
        p.dirty_y0 = 0;
        p.dirty_y1 = p.height;
    }
}

}  // namespace render
