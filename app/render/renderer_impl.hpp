#pragma once
// The renderer's own state and the helpers its source files share
// (renderer.cpp: the 3D views; renderer_ui.cpp: the UI and overlay). Private
// to those files.
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/effects.hpp"
#include "app/render/gl_util.hpp"
#include "app/render/image_io.hpp"
#include "app/render/map_marks.hpp"
#include "app/render/map_tiles.hpp"
#include "app/render/mesh_batch.hpp"
#include "app/render/meshes.hpp"
#include "app/render/occlusion.hpp"
#include "app/render/render_target.hpp"
#include "app/render/renderer.hpp"
#include "app/render/static_tracker.hpp"
#include "app/render/static_world.hpp"
#include "app/render/text_atlas.hpp"
#include "app/render/ui_batch.hpp"

namespace render {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace renderer_parts {

// A primitive's vertices, kept on the CPU: every frame's meshes are placed in
// world space into one batch (see mesh_batch.hpp).
struct MeshShape {
    MeshData data;
    Vec3 centre{0.0f};  // of the bounds, local
    float radius = 0.0f;
};

// A decoded PNG as a GL texture (rows flipped to bottom first).
inline GLuint texture_of(const PngImage& img, bool repeat_and_mipmaps) {
    const std::vector<std::uint8_t> flipped = flip_rows(img.pixels.data(), img.width, img.height);
    return make_texture(img.width, img.height, flipped.data(), repeat_and_mipmaps,
                        repeat_and_mipmaps);
}

// A PNG file as a GL texture; 0 with `why` set.
inline GLuint load_texture(const std::filesystem::path& file, bool repeat_and_mipmaps,
                           std::string& why) {
    PngImage img;
    if (!load_png(file, img, why)) return 0;
    return texture_of(img, repeat_and_mipmaps);
}

// A file name that stays inside its folder.
inline bool plain_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/' &&
           name.find('\\') == std::string::npos;
}

// Round shapes drawn with kSmallSegments sides instead of 24 when their
// bounding radius covers fewer than kSmallOnScreen pixels: the 12-gon's edge
// lies within r * (1 - cos(pi / 12)) = 0.034 r of the 24-gon's, under half a
// pixel. Software GL pays for every triangle on the calling thread.
constexpr int kSmallSegments = 12;
constexpr float kSmallOnScreen = 12.0f;

// Occlusion: the boxes of at least kOccluderOnScreen pixels' bounding radius
// are occluders, at most kMaxOccluders of the largest (buildings and walls;
// drawing a box into the coarse image costs about as much as testing a
// hundred meshes against it). The image is kOcclusionWidth pixels wide.
constexpr float kOccluderOnScreen = 32.0f;
constexpr std::size_t kMaxOccluders = 48;
constexpr int kOcclusionWidth = 160;

// A transform's pose without its scale: a camera's frame.
inline engine::Mat4 pose_of(const engine::Transform& t) {
    return engine::trs(t.position(), t.rotation(), engine::Vec3(1.0f));
}

inline bool is_round(engine::Primitive p) {
    return p == engine::Primitive::Sphere || p == engine::Primitive::Cylinder ||
           p == engine::Primitive::Capsule || p == engine::Primitive::Dome;
}

// Shapes with an inside and an outside: what they hide from the sun is
// hidden by their faces turned to it. Planes and quads, one face each, cast
// from both sides.
inline bool is_closed(engine::Primitive p) {
    return p != engine::Primitive::Plane && p != engine::Primitive::Quad;
}

struct TextEntry {
    TextAtlas::Id image = 0;  // in the text atlas
    int width = 0, height = 0;
    // The glyphs' inked pixels within the image: columns x0..x1, rows y0..y1
    // from the bottom (empty when nothing is inked).
    int ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;
    std::uint64_t last_used = 0;
};

struct DrawItem {
    const MeshShape* mesh;
    Mat4 model;
    Vec4 color;
    Vec3 emissive;
    GLuint texture;
    Vec2 tiling;
    bool cast_shadows;
    bool closed;  // see is_closed
    float distance;
    float radius;
    float on_screen;   // bounding radius, pixels
    BatchRange range;  // in this view's batch, once built
    // Reaches past an edge of the view, so the driver may have to clip its
    // triangles (see batch_meshes).
    bool at_edge;
    // Its vertices are in the static buffer (static_world.hpp), `range` in
    // the view's index stream of their facing faces (static_stream).
    bool baked;
    const StaticItem* source = nullptr;  // baked: its entry in the static world
};

}  // namespace renderer_parts

struct Renderer::Impl {
    using DrawItem = renderer_parts::DrawItem;
    using MeshShape = renderer_parts::MeshShape;
    using TextEntry = renderer_parts::TextEntry;
    // mesh[two_sided][shadows][textured]: the mesh program's variants
    // (two-sided for see-through meshes, see shaders.hpp).
    std::array<std::array<std::array<Program, 2>, 2>, 2> mesh;
    Program depth, sky, copy;
    // overlay[radial]: the overlay program's variants (every quad textured,
    // see shaders.hpp).
    std::array<Program, 2> overlay;
    // The UI pass being queued (draw_command adds to it) and its GL buffer.
    UiBatch ui_batch;
    GLuint ui_vao = 0, ui_vbo = 0;
    // Labels drawn magnified or turned (world-space canvases) filter their
    // atlas page through this sampler; screen passes sample it texel for pixel.
    GLuint ui_filtered_sampler = 0;
    bool ui_filtered = false;  // of the pass begun last
    // The label images, and one texture per page of theirs.
    TextAtlas text_atlas;
    struct AtlasTexture {
        GLuint id = 0;
        int width = 0, height = 0;
    };
    std::vector<AtlasTexture> atlas_textures;
    // Starts a UI pass drawn through `transform` (units to clip space): quads
    // are queued by draw_command and drawn, in their order, by flush_overlay.
    // A pass in output pixels (not `filtered`) draws each label texel for
    // pixel; a `filtered` one (a canvas in the world) filters them.
    void begin_overlay(const Mat4& transform, bool filtered = false) {
        ui_batch.clear();
        ui_filtered = filtered;
        for (Program& p : overlay) {
            p.use();
            p.set("u_transform", transform);
            p.set("u_texture", 0);
        }
    }
    // Draws the queued pass (renderer_ui.cpp); leaves the scissor test off and
    // empty_vao bound.
    void flush_overlay(FrameStats& stats);
    // Gives every atlas page a texture of its size (a new page uploaded whole)
    // and tells the batch where the white texels are.
    void make_atlas_textures();
    // Sends the atlas pages' changed rows to their textures.
    void upload_atlas();
    // Drops the text unused for more than `frames` frames, then repacks the
    // atlas when that is worth it (between frames only: queued quads hold
    // places in it).
    void evict_text(std::uint64_t frame, std::uint64_t frames);
    ParticlePass particles;
    RainPass rain;
    MapMarksPass map_marks;
    MapDrawing map_drawing;  // scratch: the marks of the map being drawn
    std::array<MeshShape, engine::kPrimitiveCount> meshes;
    // Spheres, cylinders and capsules with fewer sides, for ones so small on
    // screen that the outline moves by less than half a pixel (see kSmallOnScreen).
    std::array<MeshShape, engine::kPrimitiveCount> small_meshes;
    GLuint empty_vao = 0;
    // The 3D image (multisampled at levels with anti-aliasing), its resolved
    // copy, and the composed picture; `final` is only made when the picture is
    // read back, since the frame itself is composed in the default framebuffer.
    Target scene, resolve, final;
    // What the last frame showed over its 3D image, kept so read_pixels() can
    // compose that frame again offscreen (the default framebuffer's content is
    // undefined after a swap). The 3D image itself stays in `scene`/`resolve`.
    std::vector<OverlayCommand> shown_ui, shown_overlay;
    int shown_width = 0, shown_height = 0;
    bool shown_direct = false;  // its 3D view went straight to the window
    bool shown = false;
    // Per-frame scratch lists, kept to reuse their storage.
    std::vector<OverlayCommand> screen_ui;
    std::vector<WorldCanvas> world_ui;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 1024;
    int max_samples = 0;
    GLint window_depth_bits = 0;  // of the default framebuffer
    float render_scale = 0.0f;
    std::unordered_map<std::string, GLuint>
        textures;  // "textures/x" or "sprites/x" -> id (0: failed)
    std::unordered_map<std::string, TTF_Font*> fonts;   // "name|size"
    std::unordered_map<std::string, int> fitted_sizes;  // one-line labels' best fits
    std::unordered_map<std::string, TextEntry> text_cache;
    std::unordered_map<std::string, Vec2> sprite_sizes;  // zero: not loadable
    bool ttf_ready = false;
    std::vector<DrawItem> opaque, transparent;
    // Opaque meshes hidden from the view that still cast a shadow into it:
    // batched among the casters and drawn by the shadow pass only.
    std::vector<DrawItem> shadow_only;
    OcclusionBuffer occlusion;
    std::vector<std::size_t> occluders;  // indices into opaque
    MeshBatch batch;                     // the current view's meshes, opaque then transparent
    // The meshes that stand still, placed once (see static_tracker.hpp).
    StaticTracker static_tracker;
    StaticWorldData static_world;
    MeshBatch static_batch;
    const engine::MaterialLibrary* baked_materials = nullptr;  // their looks came from
    // Scratch: a run's static ranges; the static shadow casters, closed ones
    // (drawn with the faces turned from the sun culled) and open ones.
    StaticRanges static_run, static_casters_closed, static_casters_open;
    // The indices of the static meshes' faces the view draws (and, after
    // them, the shadow casters' faces turned to the sun), made anew for each
    // view and uploaded as static_batch's index buffer.
    std::vector<std::uint32_t> static_stream;
    Vec3 view_eye{0.0f};   // of the last 3D view drawn
    Mat4 view_proj{1.0f};  // of the last 3D view drawn
    StepClock clock;       // this frame's steps, into stats_.steps
    // The batch's shadow casters (see batch_meshes).
    std::vector<BatchRange> caster_ranges;
    std::string texture_key;
    GLuint bound_texture = ~0u;  // of the last draw_run, ~0u: none yet
    // This frame's minimaps shown in a screen-space image: the image's
    // command in screen_ui gets the map's texture once the map is drawn.
    struct MapJob {
        const engine::Minimap* map;
        const engine::GameObject* view;
        std::size_t command = SIZE_MAX;  // SIZE_MAX: the view's image is not drawn
        Vec2 size{0.0f};                 // pixels on screen
    };
    std::vector<MapJob> map_jobs;
    // What this frame draws, from one walk over the active objects (each of
    // the engine's finders would walk the whole tree again).
    struct Scan {
        engine::Camera* camera = nullptr;  // the drawing camera: highest depth
        engine::RenderSettings* settings = nullptr;
        engine::Light* light = nullptr;
        std::vector<engine::MeshRenderer*> meshes;  // active and enabled ones
        std::vector<const engine::ParticleEffect*> particles;
        std::vector<const engine::Minimap*> minimaps;
        // The lists above are kept while the engine's structure revision
        // stays; the camera, settings and light are chosen anew each frame
        // (a camera's depth is a plain field).
        engine::StructureStamp stamp;
    } scan;
    // Each job's images and tiles, kept between frames.
    struct MapState {
        Target drawn;  // the map is drawn here
        // What the UI shows: a copy of `drawn` (see Renderer::copy_map).
        Target shown;
        std::uint64_t drawn_in = 0;  // the frame `drawn` was drawn in; 0: not since made
        bool copy_due = false;       // `drawn` is newer than `shown`
        std::uint64_t statics = 0;   // the static set's builds `drawn` was drawn with
        // The static meshes under the map, drawn into tiles.
        MapTileCache tiles;
    };
    std::vector<MapState> maps;
    // The pass that draws the tiles; scratch lists of the tiles a map needs
    // now and of those near enough to be made ahead.
    MapTilePass map_tile_pass;
    std::vector<MapTileIndex> map_tiles_under, map_tiles_ahead;

    // Draws the batched meshes list[first, last), which share a texture and
    // lie one after another in the batch.
    void draw_run(const std::vector<DrawItem>& list, std::size_t first, std::size_t last,
                  bool two_sided, bool shadows, FrameStats& stats) {
        const DrawItem& d = list[first];
        if (d.texture != bound_texture) {
            mesh[two_sided ? 1 : 0][shadows ? 1 : 0][d.texture ? 1 : 0].use();
            glBindTexture(GL_TEXTURE_2D, d.texture);
            bound_texture = d.texture;
        }
        ++stats.draw_calls;
        stats.meshes_drawn += static_cast<int>(last - first);
        if (d.baked) {
            static_run.clear();
            for (std::size_t k = first; k < last; ++k) {
                static_run.add(list[k].range);
                stats.triangles += static_cast<std::int64_t>(list[k].range.count / 3);
            }
            static_batch.bind();
            static_batch.draw_many(static_run.ranges());
            batch.bind();
            return;
        }
        const BatchRange& end = list[last - 1].range;
        const BatchRange run{d.range.first, end.first + end.count - d.range.first};
        MeshBatch::draw(run);
        stats.triangles += static_cast<std::int64_t>(run.count / 3);
    }

    ~Impl() {
        for (MapState& m : maps) {
            destroy_target(m.drawn);
            destroy_target(m.shown);
            map_tile_pass.release(m.tiles, true);
        }
        glDeleteVertexArrays(1, &empty_vao);
        destroy_target(scene);
        destroy_target(resolve);
        destroy_target(final);
        if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
        if (shadow_tex) glDeleteTextures(1, &shadow_tex);
        for (auto& [k, t] : textures) {
            if (t) glDeleteTextures(1, &t);
        }
        for (const AtlasTexture& t : atlas_textures)
            glDeleteTextures(1, &t.id);
        if (ui_vbo) glDeleteBuffers(1, &ui_vbo);
        if (ui_vao) glDeleteVertexArrays(1, &ui_vao);
        if (ui_filtered_sampler) glDeleteSamplers(1, &ui_filtered_sampler);
        for (auto& [k, f] : fonts) {
            if (f) TTF_CloseFont(f);
        }
        if (ttf_ready) TTF_Quit();
    }
};

}  // namespace render
