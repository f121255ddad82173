#include "app/render/map_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace render {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// FNV-1a over the bytes of each value.
class Hash {
public:
    template <typename T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            h_ ^= b;
            h_ *= 1099511628211ull;
        }
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

bool by_hash(const MapTilePrint& a, const MapTilePrint& b) {
    return a.hash < b.hash;
}

// Whether the circle reaches into the box lo..hi (world x, z).
bool circle_meets_box(Vec2 centre, float radius, Vec2 lo, Vec2 hi) {
    const Vec2 nearest = glm::clamp(centre, lo, hi);
    const Vec2 d = centre - nearest;
    return glm::dot(d, d) <= radius * radius;
}

// No view spans more tiles than this on a side (a 512-pixel image turned
// needs four); a frame asking for more is broken and gets none.
constexpr int kMaxSpan = 16;

}  // namespace

std::vector<MapTilePrint> map_tile_prints(const std::vector<StaticItem>& items) {
    std::vector<MapTilePrint> prints;
    prints.reserve(items.size());
    for (const StaticItem& it : items) {
        Hash h;
        h.add(it.primitive);
        h.add(it.model);
        h.add(it.color);
        h.add(it.emissive);
        h.add(it.texture);
        h.add(it.tiling);
        h.add(it.decorative);
        prints.push_back({h.value(), Vec2(it.centre.x, it.centre.z), it.radius});
    }
    return prints;
}

bool MapTileCache::set_look(const MapTileLook& look) {
    if (look == look_) return false;
    clear();
    look_ = look;
    tile_metres_ =
        look.pixels_per_metre > 0.0f ? static_cast<float>(kInner) / look.pixels_per_metre : 0.0f;
    return true;
}

void MapTileCache::set_statics(std::uint64_t builds, const std::vector<MapTilePrint>& prints) {
    if (builds == builds_) return;
    builds_ = builds;
    std::vector<MapTilePrint> sorted = prints;
    std::sort(sorted.begin(), sorted.end(), by_hash);
    // The meshes in one set and not in the other (as multisets of prints):
    // the ones that went or moved away, and the ones that came or moved in.
    std::vector<MapTilePrint> changed;
    std::size_t i = 0, j = 0;
    while ((i < prints_.size() || j < sorted.size()) && changed.size() <= kMaxChanged) {
        if (j == sorted.size() || (i < prints_.size() && prints_[i].hash < sorted[j].hash)) {
            changed.push_back(prints_[i++]);
        } else if (i == prints_.size() || sorted[j].hash < prints_[i].hash) {
            changed.push_back(sorted[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    prints_ = std::move(sorted);
    if (changed.size() > kMaxChanged)
        clear();
    else
        forget_where(changed);
}

void MapTileCache::forget_where(const std::vector<MapTilePrint>& changed) {
    if (changed.empty()) return;
    // A mesh shows in a tile if it reaches its square or its margin.
    const float margin = tile_metres_ * static_cast<float>(kMargin) / static_cast<float>(kInner);
    for (std::size_t k = 0; k < tiles_.size();) {
        const Vec2 lo = square_min(tiles_[k].index) - margin;
        const Vec2 hi = square_max(tiles_[k].index) + margin;
        const bool touched = std::any_of(changed.begin(), changed.end(), [&](const auto& p) {
            return circle_meets_box(p.centre, p.radius, lo, hi);
        });
        if (touched) {
            drop(tiles_[k]);
            tiles_[k] = tiles_.back();
            tiles_.pop_back();
        } else {
            ++k;
        }
    }
}

void MapTileCache::drop(const MapTile& t) {
    if (t.texture) dropped_.push_back(t.texture);
    if (t.depth) dropped_.push_back(t.depth);
}

void MapTileCache::clear() {
    for (const MapTile& t : tiles_)
        drop(t);
    tiles_.clear();
}

Vec2 MapTileCache::square_min(MapTileIndex i) const {
    // The same expression for a tile's far edge and its neighbour's near
    // one, so the two meet exactly.
    return Vec2(static_cast<float>(i.x) * tile_metres_, static_cast<float>(i.z) * tile_metres_);
}

Vec2 MapTileCache::square_max(MapTileIndex i) const {
    return square_min({i.x + 1, i.z + 1});
}

void MapTileCache::under(const engine::MapFrame& frame, std::vector<MapTileIndex>& out) const {
    out.clear();
    if (!(tile_metres_ > 0.0f) || !(frame.pixels_per_metre > 0.0f)) return;
    // Half the image on the ground, a pixel to spare.
    const Vec2 half = (frame.size * 0.5f + 1.0f) / frame.pixels_per_metre;
    const Vec2 ex = frame.right * half.x, ey = frame.up * half.y;
    const Vec2 reach = glm::abs(ex) + glm::abs(ey);  // of the image's box along x and z
    const Vec2 lo = frame.centre - reach, hi = frame.centre + reach;
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return;
    const int x0 = static_cast<int>(std::floor(lo.x / tile_metres_));
    const int z0 = static_cast<int>(std::floor(lo.y / tile_metres_));
    const int x1 = static_cast<int>(std::floor(hi.x / tile_metres_));
    const int z1 = static_cast<int>(std::floor(hi.y / tile_metres_));
    if (x1 - x0 >= kMaxSpan || z1 - z0 >= kMaxSpan) return;
    // A square under the image's box is under the turned image unless the
    // image's own axes separate them.
    auto separated = [&](Vec2 axis, float half_extent, Vec2 sq_lo, Vec2 sq_hi) {
        const float c = glm::dot(frame.centre, axis);
        const float mid = glm::dot((sq_lo + sq_hi) * 0.5f, axis);
        const Vec2 h = (sq_hi - sq_lo) * 0.5f;
        const float r = std::abs(h.x * axis.x) + std::abs(h.y * axis.y);
        return std::abs(mid - c) > half_extent + r;
    };
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const MapTileIndex i{x, z};
            const Vec2 sq_lo = square_min(i), sq_hi = square_max(i);
            if (separated(frame.right, half.x, sq_lo, sq_hi) ||
                separated(frame.up, half.y, sq_lo, sq_hi))
                continue;
            out.push_back(i);
        }
    }
}

void MapTileCache::near(Vec2 centre, float radius, std::vector<MapTileIndex>& out) const {
    out.clear();
    if (!(tile_metres_ > 0.0f) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
        !(radius >= 0.0f) || radius / tile_metres_ > static_cast<float>(kMaxSpan))
        return;
    const int x0 = static_cast<int>(std::floor((centre.x - radius) / tile_metres_));
    const int z0 = static_cast<int>(std::floor((centre.y - radius) / tile_metres_));
    const int x1 = static_cast<int>(std::floor((centre.x + radius) / tile_metres_));
    const int z1 = static_cast<int>(std::floor((centre.y + radius) / tile_metres_));
    std::vector<std::pair<float, MapTileIndex>> found;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const MapTileIndex i{x, z};
            const Vec2 lo = square_min(i), hi = square_max(i);
            if (!circle_meets_box(centre, radius, lo, hi)) continue;
            const Vec2 d = centre - glm::clamp(centre, lo, hi);
            found.emplace_back(glm::dot(d, d), i);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : found)
        out.push_back(f.second);
}

MapTile* MapTileCache::find(MapTileIndex i) {
    for (MapTile& t : tiles_)
        if (t.index == i) return &t;
    return nullptr;
}

void MapTileCache::mark(const std::vector<MapTileIndex>& under,
                        const std::vector<MapTileIndex>& near, std::uint64_t frame) {
    for (const MapTileIndex& i : near)
        if (MapTile* t = find(i)) t->used = std::max(t->used, frame - 1);
    for (const MapTileIndex& i : under)
        if (MapTile* t = find(i)) t->used = frame;
}

MapTile& MapTileCache::add_needed(MapTileIndex i, std::uint64_t frame) {
    if (MapTile* t = add(i, frame, frame)) return *t;
    // Every tile is needed now: more than the cap for one view (not for
    // images up to 512 pixels), kept until the next view.
    tiles_.push_back({i, 0, 0, 0.0f, 1.0f, 0, frame});
    return tiles_.back();
}

MapTile* MapTileCache::add_ahead(MapTileIndex i, std::uint64_t frame) {
    return add(i, frame, frame - 1);
}

MapTile* MapTileCache::add(MapTileIndex i, std::uint64_t frame, std::uint64_t before) {
    MapTile tile;
    tile.index = i;
    tile.used = frame;
    if (tiles_.size() >= kCap) {
        std::size_t oldest = tiles_.size();
        for (std::size_t k = 0; k < tiles_.size(); ++k)
            if (tiles_[k].used < before &&
                (oldest == tiles_.size() || tiles_[k].used < tiles_[oldest].used))
                oldest = k;
        if (oldest == tiles_.size()) return nullptr;
        tile.texture = tiles_[oldest].texture;
        tile.depth = tiles_[oldest].depth;
        tiles_[oldest] = tiles_.back();
        tiles_.pop_back();
    }
    tiles_.push_back(tile);
    return &tiles_.back();
}

// Tiles laid into the map's image: each tile's square as a quad in ground
// coordinates (world x, z), its corners picked rather than interpolated so
// that neighbours' shared corners are the same numbers and the quads meet
// without a crack; the inner part of the texture over it.
namespace {

constexpr const char* kTileVertex = R"(
uniform mat4 u_transform;  // ground x, z to clip space
uniform vec4 u_rect;       // x0, z0, x1, z1 of the tile's square
uniform vec4 u_uv;         // u0, v0, u1, v1 of its inner part
out vec2 v_uv;
void main() {
    bool right = (gl_VertexID & 1) != 0;
    bool top = gl_VertexID >= 2;
    v_uv = vec2(right ? u_uv.z : u_uv.x, top ? u_uv.w : u_uv.y);
    gl_Position = u_transform * vec4(right ? u_rect.z : u_rect.x, top ? u_rect.w : u_rect.y, 0.0, 1.0);
}
)";

// The tile's depth d becomes the map's depth_scale * d + depth_offset (both
// views are orthographic, so depth is a linear function of height in each);
// where the tile drew nothing, the map's far plane.
constexpr const char* kTileFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_depth;
uniform float u_depth_scale;
uniform float u_depth_offset;
out vec4 frag_color;
void main() {
    frag_color = texture(u_texture, v_uv);
    float d = texture(u_depth, v_uv).r;
    gl_FragDepth = d >= 1.0 ? 1.0 : clamp(u_depth_scale * d + u_depth_offset, 0.0, 1.0);
}
)";

}  // namespace

MapTilePass::~MapTilePass() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool MapTilePass::init(std::string& error) {
    if (!program_.build("map tiles", kTileVertex, kTileFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenFramebuffers(1, &fbo_);
    return true;
}

void MapTilePass::release(MapTileCache& cache, bool all) {
    if (all) cache.clear();
    std::vector<unsigned>& dropped = cache.dropped();
    for (unsigned t : dropped) {
        const GLuint id = t;
        glDeleteTextures(1, &id);
    }
    dropped.clear();
}

bool MapTilePass::begin_tile(const MapTileCache& cache, MapTile& tile, Vec4 clear, float low,
                             float high, Mat4& view_proj) {
    constexpr int n = MapTileCache::kTexels;
    if (!tile.texture) tile.texture = make_texture(n, n, nullptr, false, false);
    if (!tile.depth) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, n, n, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Depths are read as they are, texel by texel (OpenGL ES filters
        // no depth texture without a comparison).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        tile.depth = id;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tile.texture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tile.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glViewport(0, 0, MapTileCache::kTexels, MapTileCache::kTexels);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Straight down onto the square and its margin: world x to clip x, z to
    // clip y (as the map's image lies on the ground, so faces keep their
    // winding), the highest point nearest.
    const float margin = cache.tile_metres() * static_cast<float>(MapTileCache::kMargin) /
                         static_cast<float>(MapTileCache::kInner);
    const Vec2 lo = cache.square_min(tile.index) - margin;
    const Vec2 hi = cache.square_max(tile.index) + margin;
    const Vec2 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const float y_mid = (low + high) * 0.5f;
    const float y_half = std::max((high - low) * 0.5f, 0.5f) + 1.0f;
    tile.low = y_mid - y_half;
    tile.high = y_mid + y_half;
    view_proj = Mat4(0.0f);
    view_proj[0][0] = 1.0f / half.x;
    view_proj[2][1] = 1.0f / half.y;
    view_proj[1][2] = -1.0f / y_half;
    view_proj[3] = Vec4(-mid.x / half.x, -mid.y / half.y, y_mid / y_half, 1.0f);
    return true;
}

void MapTilePass::draw(const MapTileCache& cache, const std::vector<MapTileIndex>& list,
                       const engine::MapFrame& frame, const MapTileDepth& depth) {
    if (list.empty()) return;
    // Depths are written as they come: the tiles do not overlap.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // Ground (x, z) to the image's pixels, as the frame places them, and on
    // to clip space.
    const Vec2 k = 2.0f * frame.pixels_per_metre / frame.size;
    const Vec2 r = frame.right, u = frame.up, c = frame.centre;
    Mat4 to_clip(0.0f);
    to_clip[0] = Vec4(k.x * r.x, k.y * u.x, 0.0f, 0.0f);
    to_clip[1] = Vec4(k.x * r.y, k.y * u.y, 0.0f, 0.0f);
    to_clip[3] = Vec4(-k.x * glm::dot(r, c), -k.y * glm::dot(u, c), 0.0f, 1.0f);
    program_.use();
    program_.set("u_transform", to_clip);
    program_.set("u_texture", 0);
    program_.set("u_depth", 1);
    constexpr float inner0 =
        static_cast<float>(MapTileCache::kMargin) / static_cast<float>(MapTileCache::kTexels);
    constexpr float inner1 = 1.0f - inner0;
    program_.set("u_uv", Vec4(inner0, inner0, inner1, inner1));
    // The map's depth of a height y: (eye - y - near) / (far - near); the
    // tile's depth d is of the height high - d * (high - low).
    const float range = std::max(depth.far_clip - depth.near_clip, 1e-3f);
    glBindVertexArray(vao_);
    for (const MapTileIndex& i : list) {
        const MapTile* t = nullptr;
        for (const MapTile& candidate : cache.tiles())
            if (candidate.index == i) t = &candidate;
        if (!t || !t->texture || !t->depth) continue;
        program_.set("u_rect", Vec4(cache.square_min(i), cache.square_max(i)));
        program_.set("u_depth_scale", (t->high - t->low) / range);
        program_.set("u_depth_offset", (depth.eye_height - t->high - depth.near_clip) / range);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, t->depth);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t->texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

}  // namespace render
