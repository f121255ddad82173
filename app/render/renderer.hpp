#pragma once
// The OpenGL 3.3 / OpenGL ES 3.0 renderer. In render() it reads the loaded scenes (it never
// changes game state) and draws, from the active camera: the sky gradient,
// every MeshRenderer lit by the main Light and the ambient colour, with
// distance fog, optional shadows, transparent materials last, then particles
// and the active camera's rain (see effects.hpp); then the UI
// canvases of the engine's UiSystem (if it has one): images with colour, alpha
// and fill, and text labels; world-space canvases among the 3D meshes (after
// the transparent ones, depth-tested, not fogged), overlay and camera canvases
// over the picture; then the 2D overlay queue. The 3D image is drawn offscreen (at the quality
// level's scale and multisampling) and copied once into the current default framebuffer, where
// the UI is drawn over it; the window swaps it. Screenshots compose the last frame again
// offscreen from the kept 3D image and UI, so the frame itself pays for no extra copy.
//
// A GL 3.3 core or an OpenGL ES 3.0 context must be current on the calling
// thread for the renderer's whole life; both draw the same pictures.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/render/overlay.hpp"
#include "app/render/step_clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/quality.hpp"

// SDL_ttf's font handle (declared here so this header needs no SDL).
struct _TTF_Font;

namespace engine {
class Minimap;
class Text;
struct MapFrame;
}  // namespace engine

namespace render {

struct FaceCulling;
struct ShadowView;
class MapTileCache;
struct MapTile;

struct RendererOptions {
    // Holds textures/, sprites/ and fonts/ (missing folders only matter when
    // something names a file in them).
    std::filesystem::path assets_dir;
    const engine::MaterialLibrary* materials = nullptr;  // not owned; may be null
    int quality_level = 5;
    int width = 1280;  // output pixels
    int height = 720;
};

struct FrameStats {
    int draw_calls = 0;
    int meshes_drawn = 0;
    int meshes_culled = 0;    // outside the view or beyond the draw distance
    int meshes_occluded = 0;  // hidden behind large boxes (see occlusion.hpp)
    std::int64_t triangles = 0;
    int particles = 0;          // billboards of the active particle effects
    int rain_streaks = 0;       // of the active camera's rain
    int map_meshes = 0;         // meshes the minimaps drawn this frame show (0 when reused)
    std::size_t map_marks = 0;  // triangles of the minimaps' marks this frame (0 when reused)
    // Of map_meshes, the static ones count once per tile they are in. The
    // tiles of the minimaps' static meshes drawn this frame, and the minimap
    // pictures the UI got this frame (a map is shown from the frame after it
    // is drawn, the very first at once).
    int map_tiles_made = 0;
    int map_images_new = 0;
    bool had_camera = false;
    // The 3D view was drawn straight into the window (full scale, no
    // multisampling, a window with a depth buffer): no copy.
    bool direct_to_window = false;
    // The calling thread's time in each step of the frame (see step_clock.hpp).
    struct Steps {
        StepTime prepare;  // the walk over the objects and the UI's layout
        StepTime gather;   // the visible meshes gathered and batched
        StepTime meshes;   // the 3D view handed to the driver: shadows, meshes, sky, effects
        StepTime maps;     // the minimaps' views
        StepTime copy;     // the 3D image copied to the window (waits for it to be finished;
                           // nothing when it was drawn there straight)
        StepTime ui;       // the UI over it
    } steps;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;     // rows top first, 4 bytes a pixel
    engine::Vec4 at(int x, int y) const;  // 0..1 per channel
};

// The colour of framebuffer `fbo` (0: the window's back buffer) as it is
// now, `width` x `height` pixels from the lower left, made opaque.
RgbaImage read_framebuffer(unsigned fbo, int width, int height);

// Where the renderer converts the world's left-handed frame (X right, Y up,
// Z forward) to OpenGL's right-handed eye space (X right, Y up, looking down
// -Z): the view matrix of a camera whose local-to-world pose is `pose`.
// Nothing else in the renderer flips an axis.
engine::Mat4 gl_view_matrix(const engine::Mat4& pose);

class Renderer final : public engine::System {
public:
    // nullptr with `error` set when the context lacks what the renderer needs
    // (GL 3.3 or ES 3.0, a shader that does not compile, a framebuffer it
    // cannot make).
    static std::unique_ptr<Renderer> create(engine::Engine& engine, RendererOptions options,
                                            std::string& error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void set_output_size(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void set_quality_level(int level);
    int quality_level() const { return quality_level_; }
    // Overrides the quality level's multisampling: 0, 2, 4 or 8 samples; -1
    // goes back to the level's own.
    void set_anti_aliasing(int samples);
    void set_materials(const engine::MaterialLibrary* materials) { materials_ = materials; }
    // Whether meshes hidden behind the view's largest boxes are left out of
    // the view (on by default; they still cast their shadows). Off shows
    // what the occlusion test costs or saves.
    void set_occlusion_culling(bool on) { occlusion_culling_ = on; }
    // Whether the 3D view goes straight into the window where it has the
    // window's size (on by default; off always draws it offscreen and
    // copies it, as the scaled and multisampled levels do).
    void set_direct_to_window(bool on) { direct_to_window_ = on; }

    // Drawn over the UI canvases, then emptied, each frame.
    Overlay& overlay() { return overlay_; }
    // Size in pixels of a sprite under sprites/ (for the UI's native sizes);
    // nullopt when it cannot be loaded (logged once).
    std::optional<engine::Vec2> sprite_size(std::string_view sprite);

    // Draws one frame (the engine calls this at its render step).
    void render() override;

    const FrameStats& stats() const { return stats_; }
    // What the last frame's 3D view handed to the driver: its triangles in
    // world space (three corners each, with their colours) and the view's
    // matrix; and the rectangles of the UI and overlay drawn over it. For
    // benchmarks that hold the renderer against a bare program drawing the
    // same.
    struct DrawnGeometry {
        engine::Mat4 view_proj{1.0f};
        std::vector<engine::Vec3> corners;
        std::vector<engine::Vec4> colours;  // one per corner
        std::vector<PixelRect> ui_rects;
    };
    DrawnGeometry drawn_geometry() const;
    // The last drawn frame (composed again offscreen; costs about one frame's
    // copy and UI, so call it for screenshots, not every frame).
    RgbaImage read_pixels();
    bool save_screenshot(const std::filesystem::path& png, std::string& error);
    // The meshes kept in the static buffer, and how many times it was built
    // (see static_world.hpp; for tests and benchmarks).
    std::size_t static_mesh_count() const;
    std::uint64_t static_builds() const;
    // Glyph images in the text cache (for tests of its eviction).
    std::size_t cached_text_count() const;
    // Pages of the atlas those images share (for tests of its packing).
    std::size_t text_atlas_pages() const;
    // Each text drawn over the picture by the last frame (or read_pixels), in
    // drawing order, with the rectangle its glyphs ink in output pixels: what
    // a reader sees, for checks that no two texts overlap.
    struct DrawnLabel {
        std::string text;
        PixelRect ink;
    };
    const std::vector<DrawnLabel>& drawn_labels() const { return drawn_labels_; }

    struct Impl;

private:
    // A world-space canvas: its commands in canvas units, and the matrix from
    // canvas units to the world.
    struct WorldCanvas {
        engine::Mat4 to_world{1.0f};
        std::vector<OverlayCommand> commands;
    };
    // One view of the meshes: what is gathered for it.
    struct MeshView {
        engine::Mat4 view_proj{1.0f};
        engine::Vec3 camera_pos{0.0f};
        float draw_distance = 1000.0f;  // metres
        // Perspective: pixels a unit radius spans one unit in front of the
        // camera; orthographic: pixels a metre spans.
        float pixels_per_unit = 1.0f;
        bool orthographic = false;
        // Meshes whose bounding radius spans fewer pixels are not drawn.
        float min_on_screen = 0.5f;
        bool decorations = true;
        // The meshes in the static buffer too (the minimaps' tiles hold theirs).
        bool statics = true;
        // Perspective views: the size of the occlusion image, 0 for none.
        int occlusion_width = 0, occlusion_height = 0;
        // Hidden opaque meshes that cast shadows go to the shadow pass.
        bool keep_hidden_casters = false;
    };
    // How the gathered meshes are lit and fogged.
    struct MeshLighting {
        engine::Mat4 view_proj{1.0f};
        engine::Mat4 shadow_matrix{1.0f};
        engine::Vec3 light_dir{0.0f, -1.0f, 0.0f};
        engine::Vec3 light_color{0.0f};
        engine::Vec3 ambient{0.0f};
        engine::Vec3 camera_pos{0.0f};
        bool fog = false;
        engine::Vec3 fog_color{0.0f};
        float fog_density = 0.0f;
        bool shadows = false;
    };
    Renderer(engine::Engine& engine, RendererOptions options);
    bool init(std::string& error);
    void ensure_targets();
    // A framebuffer the 3D view is drawn into (0: the window's).
    struct Output {
        unsigned fbo = 0;
        int width = 0, height = 0;
    };
    // The 3D view into `target`; the minimaps' views too with `maps`.
    void draw_scene(const std::vector<WorldCanvas>& world_ui, Output target, bool maps);
    // Whether this frame's 3D view can go straight into the window.
    bool draws_to_window() const;
    // The frame's cameras, settings, light, meshes, particles and minimaps.
    void scan_scene();
    // Colour, emissive, texture and tiling of a MeshRenderer with its material.
    struct MeshLook {
        engine::Vec4 color;
        engine::Vec3 emissive;
        unsigned texture;
        engine::Vec2 tiling;
        bool transparent;
    };
    MeshLook look_of(const engine::MeshRenderer& mr);
    // The static meshes followed, and their buffer rebuilt when they change.
    void update_statics();
    // The visible MeshRenderers of `view` into the opaque and transparent lists.
    void gather_meshes(const MeshView& view, FrameStats& stats);
    // Leaves out of the gathered lists what the largest boxes among them hide.
    void hide_occluded(const MeshView& view, FrameStats& stats);
    // Sorts the gathered meshes into drawing order and puts them in the batch;
    // with `shadow`, the casters that reach its map after them (into the
    // caster ranges the shadow pass draws).
    void batch_meshes(const FaceCulling& culling, const ShadowView* shadow);
    void draw_opaque_meshes(const MeshLighting& lighting, FrameStats& stats);
    void draw_transparent_meshes(bool shadows, FrameStats& stats);
    // Top-down views of this frame's minimaps into their images' textures.
    void draw_minimaps(MeshLighting lighting);
    // The tiles of `tiles` the map seen as `frame` needs (made at once when
    // missing) and one near its view made ahead; the list of those under the
    // view left in the scratch list map_tiles_under.
    void update_map_tiles(MapTileCache& tiles, const engine::MapFrame& frame, MeshLighting lighting,
                          FrameStats& stats);
    // Minimap job `map`'s last picture copied into the image the UI shows.
    void copy_map(std::size_t map);
    // The static meshes over `tile`'s square drawn into its texture.
    void draw_map_tile(MapTileCache& tiles, MapTile& tile, MeshLighting lighting,
                       FrameStats& stats);
    // The minimap's route, labels and marks over its view, in the bound
    // framebuffer of w x h pixels.
    void draw_map_marks(const engine::Minimap& m, int w, int h, FrameStats& stats);
    // Draws the UI and overlay lists over the framebuffer `fbo` (0: the default one).
    void draw_overlay(unsigned fbo, int width, int height,
                      const std::vector<OverlayCommand>& screen_ui,
                      const std::vector<OverlayCommand>& overlay);
    void queue_ui(std::vector<OverlayCommand>& screen, std::vector<WorldCanvas>& world);
    void draw_command(const OverlayCommand& c);
    // The font `name` at `size` pixels, opened once (DejaVuSans where it is
    // missing); null when text is off.
    _TTF_Font* font_at(const std::string& name, int size);
    // The size (in canvas units) a best-fit label draws at in a box of
    // `pixels`, canvas units being `scale` pixels.
    int fitted_size(const engine::Text& text, engine::Vec2 pixels, float scale);
    unsigned sprite_texture(const std::string& name);
    // The 3D image into `fbo` at the output size.
    void present(unsigned fbo);
    void warn_once(const std::string& key, const std::string& message);

    engine::Engine& engine_;
    RendererOptions options_;
    const engine::MaterialLibrary* materials_;
    int width_;
    int height_;
    int quality_level_;
    int aa_override_ = -1;
    bool occlusion_culling_ = true;
    bool direct_to_window_ = true;
    Overlay overlay_;
    FrameStats stats_;
    std::unique_ptr<Impl> impl_;
    std::unordered_set<std::string> warned_;
    std::vector<DrawnLabel> drawn_labels_;
    std::uint64_t frame_ = 0;
};

}  // namespace render
