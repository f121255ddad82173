#pragma once
// The minimap's picture of the meshes that stand still (static_world.hpp),
// drawn once into square tiles laid on the ground's grid and kept. Each map
// frame then draws the tiles under its view as textured quads, turned and
// placed as the map's view is, and only what moves over them: the static
// meshes under a map cost their vertices and their layers of ground, pavement,
// road and roofs once per tile instead of once per map frame.
//
// A tile's texture is kTexels square at the map's scale (pixels per metre of
// the map's image) and covers its square of the ground with a margin of
// kMargin texels on each side: the margin holds what the neighbour's edge
// texels hold (the texel grids of all tiles are one grid), so filtering across
// a tile's edge reads the same colours as inside one tile and the map shows no
// seam however it turns. Only the inner part is drawn into the map.
//
// MapTileCache is the bookkeeping (which tiles exist, which a view needs,
// which to forget), testable without GL; MapTilePass draws them.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/render/gl_util.hpp"
#include "app/render/static_world.hpp"
#include "engine/anim/minimap_marks.hpp"
#include "engine/math/math.hpp"

namespace render {

// A tile's place in the grid: it covers world x in [x * size, (x + 1) * size)
// and z likewise, size being MapTileCache::tile_metres().
struct MapTileIndex {
    int x = 0, z = 0;
    bool operator==(const MapTileIndex&) const = default;
};

// What a tile's picture depends on besides the meshes in it: the map's scale
// and how they are lit. Any change redraws every tile.
struct MapTileLook {
    float pixels_per_metre = 0.0f;
    const void* materials = nullptr;  // the material library their looks came from
    engine::Vec3 light_dir{0.0f};
    engine::Vec3 light_color{0.0f};
    engine::Vec3 ambient{0.0f};
    bool operator==(const MapTileLook&) const = default;
};

// A static mesh as the tiles see it: what it looks like and where it is (a
// hash of its shape, placement and look), and the circle of the ground it
// may cover.
struct MapTilePrint {
    std::uint64_t hash = 0;
    engine::Vec2 centre{0.0f};  // world x, z
    float radius = 0.0f;        // metres
};
std::vector<MapTilePrint> map_tile_prints(const std::vector<StaticItem>& items);

struct MapTile {
    MapTileIndex index;
    // GL textures of its colours and depths, 0: none yet (MapTilePass makes
    // them).
    unsigned texture = 0, depth = 0;
    // The heights its depths span: the highest at depth 0, the lowest at 1.
    float low = 0.0f, high = 1.0f;
    int meshes = 0;          // static meshes drawn into it
    std::uint64_t used = 0;  // the last frame that needed it (one less: wanted it)
};

class MapTileCache {
public:
    static constexpr int kTexels = 256;  // a tile's texture, each side
    static constexpr int kMargin = 1;    // texels drawn past the tile's square on each side
    static constexpr int kInner = kTexels - 2 * kMargin;
    // At most this many tiles are kept, the least recently needed forgotten
    // first: 16 tiles of 256 x 256 colours (RGBA8) and depths (24 bits in 4
    // bytes), 8 MB. A view needs at most 16 (a 512-pixel image turned 45
    // degrees spans 724 pixels, four tiles a side); the game's map image of
    // 284 x 204 pixels needs 2 to 9, and 9 hold all within reach of it.
    static constexpr std::size_t kCap = 16;
    // More static meshes changed than this at once (a level switched, the
    // city settling as it loads): every tile is forgotten instead of the
    // ones under each change.
    static constexpr std::size_t kMaxChanged = 64;

    // Forgets every tile when `look` differs from the one they were drawn
    // with; true when it did.
    bool set_look(const MapTileLook& look);
    // The static meshes after a rebuild (`builds` of StaticWorldData):
    // tiles under a mesh that came, went, moved or changed its look are
    // forgotten. Nothing happens while `builds` stays the same.
    void set_statics(std::uint64_t builds, const std::vector<MapTilePrint>& prints);
    std::uint64_t statics_builds() const { return builds_; }

    // Metres of ground a tile's square covers on each side (0 before the
    // first look).
    float tile_metres() const { return tile_metres_; }
    // The tile's square, world x and z of its corners.
    engine::Vec2 square_min(MapTileIndex i) const;
    engine::Vec2 square_max(MapTileIndex i) const;
    // The tiles the image of `frame` covers (with a pixel to spare round its
    // edge), the map turned as its frame says.
    void under(const engine::MapFrame& frame, std::vector<MapTileIndex>& out) const;
    // The tiles within `radius` metres of `centre` (world x, z), nearest first.
    void near(engine::Vec2 centre, float radius, std::vector<MapTileIndex>& out) const;

    MapTile* find(MapTileIndex i);
    // Of the tiles there, those `under` a view are needed at `frame`, those
    // `near` it wanted: a tile made ahead never pushes one of either out.
    // Frames count from 1.
    void mark(const std::vector<MapTileIndex>& under, const std::vector<MapTileIndex>& near,
              std::uint64_t frame);
    // A new tile needed at `frame`. At the cap the least recently needed
    // tile not needed at `frame` makes room, and the new tile takes over its
    // textures (to be drawn over). Do not keep the reference past the next
    // add.
    MapTile& add_needed(MapTileIndex i, std::uint64_t frame);
    // A new tile made ahead of the view, if there is room without pushing
    // out a tile needed or wanted at `frame`; null when there is none.
    MapTile* add_ahead(MapTileIndex i, std::uint64_t frame);
    const std::vector<MapTile>& tiles() const { return tiles_; }
    // Textures of forgotten tiles, for the owner to delete.
    std::vector<unsigned>& dropped() { return dropped_; }
    // Every tile forgotten (their textures into dropped()).
    void clear();

private:
    void forget_where(const std::vector<MapTilePrint>& changed);
    // Adds a tile, pushing out the least recently used one used before
    // `before` when at the cap; null when at the cap and none is.
    MapTile* add(MapTileIndex i, std::uint64_t frame, std::uint64_t before);
    void drop(const MapTile& t);

    MapTileLook look_;
    float tile_metres_ = 0.0f;
    std::uint64_t builds_ = 0;
    std::vector<MapTilePrint> prints_;  // sorted by hash
    std::vector<MapTile> tiles_;
    std::vector<unsigned> dropped_;
};

// The map's view from above, whose depths the tiles' are turned into: the
// eye's height and its orthographic near and far planes, metres below it.
struct MapTileDepth {
    float eye_height = 0.0f;
    float near_clip = 0.5f, far_clip = 600.0f;
};

// The GL side: a framebuffer the tiles are drawn in, and the program that
// lays them into a map's image.
class MapTilePass {
public:
    MapTilePass() = default;
    ~MapTilePass();
    MapTilePass(const MapTilePass&) = delete;
    MapTilePass& operator=(const MapTilePass&) = delete;

    bool init(std::string& error);
    // Deletes the textures `cache` dropped (all of its textures with `all`).
    void release(MapTileCache& cache, bool all = false);
    // Binds the tile's framebuffer with its textures (made if it has none),
    // cleared to `clear`, and returns the view of its square and margin from
    // above between heights `low` and `high` (kept in the tile); false when
    // the driver cannot make it.
    bool begin_tile(const MapTileCache& cache, MapTile& tile, engine::Vec4 clear, float low,
                    float high, engine::Mat4& view_proj);
    // The tiles `list` of `cache` into the bound framebuffer of the map's
    // image as `frame` shows them, their depths turned into those of the
    // map's view (no blending).
    void draw(const MapTileCache& cache, const std::vector<MapTileIndex>& list,
              const engine::MapFrame& frame, const MapTileDepth& depth);

private:
    Program program_;
    GLuint fbo_ = 0, vao_ = 0;
};

}  // namespace render
