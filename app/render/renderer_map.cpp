// The minimaps: their views laid from the kept tiles of the static world
// (map_tiles.hpp), what moves drawn over them, their marks, and the copy the
// UI shows.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/renderer_impl.hpp"
#include "engine/anim/minimap.hpp"

namespace render {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using namespace renderer_parts;

namespace {

// What a minimap shows where nothing is drawn.
constexpr Vec4 kMapClear(0.16f, 0.19f, 0.17f, 1.0f);

}  // namespace

void Renderer::draw_minimaps(MeshLighting lighting) {
    Impl& im = *impl_;
    const engine::QualitySettings& q = engine::quality_settings(quality_level_);
    if (im.maps.size() < im.map_jobs.size()) im.maps.resize(im.map_jobs.size());
    for (std::size_t k = 0; k < im.map_jobs.size(); ++k) {
        const Impl::MapJob& job = im.map_jobs[k];
        if (job.command == SIZE_MAX || job.command >= im.screen_ui.size()) continue;
        // The map at the image's size on screen, scaled like the 3D image.
        const int w =
            std::clamp(static_cast<int>(std::lround(job.size.x * q.render_scale)), 16, 512);
        const int h =
            std::clamp(static_cast<int>(std::lround(job.size.y * q.render_scale)), 16, 512);
        Impl::MapState& state = im.maps[k];
        OverlayCommand& c = im.screen_ui[job.command];
        auto show = [&] {
            c.quad.texture.clear();
            c.quad.texture_id = state.shown.color_tex;
            c.quad.color = Vec4(1.0f, 1.0f, 1.0f, c.quad.color.a);
        };
        if (state.drawn.width != w || state.drawn.height != h || !state.drawn.fbo ||
            !state.shown.fbo) {
            std::string error;
            if (!make_target(state.drawn, w, h, 0, true, error) ||
                !make_target(state.shown, w, h, 0, false, error)) {
                warn_once("map:" + error, "renderer: minimap: " + error);
                destroy_target(state.drawn);
                continue;
            }
            state.drawn_in = 0;
            state.copy_due = false;
        }
        // The last frame's map is handed to the UI now, at the start of the
        // frame, when the driver has long finished drawing it.
        if (state.copy_due) copy_map(k);
        // A map is redrawn every other frame: it moves slowly on screen (a new
        // route or mark shows a frame or two later), and its view costs the
        // calling thread what moves under it, its marks and the driver's
        // set-up of a framebuffer (about 0.5 ms under software GL). When the
        // city's static meshes changed (one moved, came or went; in the game
        // a pair of rebuilds every few seconds) it is drawn anew in this frame
        // whichever it is.
        const bool statics_changed = state.statics != im.static_world.builds();
        if (state.drawn_in != 0 && state.drawn_in + 1 == frame_ && !statics_changed) {
            show();
            continue;
        }
        // The very first map has no earlier one and is shown at once, as is
        // one whose last picture is older than the last map frame (the map
        // was hidden for a while).
        const bool at_once = state.drawn_in == 0 || state.drawn_in + 2 < frame_;
        state.drawn_in = frame_;
        state.statics = im.static_world.builds();
        const engine::Minimap& m = *job.map;
        const engine::MapFrame frame = m.frame(Vec2(static_cast<float>(w), static_cast<float>(h)));
        FrameStats map_stats;
        // The static meshes come from the tiles, drawn in their own
        // framebuffer first. Neither they nor what moves over them are
        // fogged: the map's camera is a hundred metres up, and fog from there
        // only tinted the whole map.
        lighting.fog = false;
        lighting.shadows = false;
        update_map_tiles(state.tiles, frame, lighting, map_stats);
        // Straight down from the minimap's object, half_height metres above
        // and below the centre of the picture.
        const float half_h = m.orthographic_size;
        const float half_w = half_h * static_cast<float>(w) / static_cast<float>(h);
        const float near_clip = 0.5f, far_clip = std::max(m.height, 0.0f) + 500.0f;
        const Mat4 view = gl_view_matrix(pose_of(m.transform()));
        const Mat4 proj = glm::ortho(-half_w, half_w, -half_h, half_h, near_clip, far_clip);
        MeshView mv;
        mv.view_proj = proj * view;
        mv.camera_pos = m.transform().position();
        mv.draw_distance = std::numeric_limits<float>::max();
        mv.pixels_per_unit = static_cast<float>(h) / (2.0f * half_h);
        mv.orthographic = true;
        mv.decorations = false;
        mv.min_on_screen = 1.0f;  // a map shows streets and blocks, not street furniture
        mv.statics = false;       // they are in the tiles
        glBindFramebuffer(GL_FRAMEBUFFER, state.drawn.fbo);
        glViewport(0, 0, w, h);
        glDepthMask(GL_TRUE);
        glClearColor(kMapClear.r, kMapClear.g, kMapClear.b, kMapClear.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The tiles' colours and depths, the depths as this view's: what
        // moves under a bridge stays hidden by it, and water does not cover
        // a pier over it.
        MapTileDepth depth;
        depth.eye_height = mv.camera_pos.y;
        depth.near_clip = near_clip;
        depth.far_clip = far_clip;
        im.map_tile_pass.draw(state.tiles, im.map_tiles_under, frame, depth);
        for (const MapTileIndex& i : im.map_tiles_under) {
            if (const MapTile* tile = state.tiles.find(i)) map_stats.meshes_drawn += tile->meshes;
            ++map_stats.draw_calls;
        }
        gather_meshes(mv, map_stats);
        FaceCulling culling;
        culling.on = true;
        culling.orthographic = true;
        culling.forward = m.transform().forward();
        batch_meshes(culling, nullptr);
        lighting.view_proj = mv.view_proj;
        lighting.camera_pos = mv.camera_pos;
        draw_opaque_meshes(lighting, map_stats);
        draw_transparent_meshes(false, map_stats);
        draw_map_marks(m, w, h, map_stats);
        stats_.map_meshes += map_stats.meshes_drawn;
        stats_.map_marks += map_stats.map_marks;
        stats_.draw_calls += map_stats.draw_calls;
        state.copy_due = true;
        if (at_once) copy_map(k);
        show();
    }
}

void Renderer::copy_map(std::size_t map) {
    Impl::MapState& state = impl_->maps[map];
    // The UI samples a copy that no draw renders into. Software GL makes
    // the calling thread wait when the UI samples an image a draw rendered
    // into while the driver still keeps that draw's record (2-3 ms for the 3D
    // view to finish, and a record may be kept for many frames), but copies
    // an image of the same size and format with the processor; a GPU does
    // it as a small blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, state.drawn.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state.shown.fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, state.drawn.width, state.drawn.height, 0, 0, state.shown.width,
                      state.shown.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    state.copy_due = false;
    ++stats_.map_images_new;
}

void Renderer::update_map_tiles(MapTileCache& tiles, const engine::MapFrame& frame,
                                MeshLighting lighting, FrameStats& stats) {
    Impl& im = *impl_;
    MapTileLook look;
    look.pixels_per_metre = frame.pixels_per_metre;
    look.materials = materials_;
    look.light_dir = lighting.light_dir;
    look.light_color = lighting.light_color;
    look.ambient = lighting.ambient;
    tiles.set_look(look);
    if (tiles.statics_builds() != im.static_world.builds())
        tiles.set_statics(im.static_world.builds(), map_tile_prints(im.static_world.items()));
    im.map_tile_pass.release(tiles);
    // Those under the view are needed now, and made at once where missing;
    // of those within reach of the view turned any way and a quarter of a
    // tile beyond, one more is made a map frame: while driving, a tile is
    // made before the view reaches it, one at a time.
    tiles.under(frame, im.map_tiles_under);
    const float reach =
        0.5f * glm::length(frame.size) / frame.pixels_per_metre + 0.25f * tiles.tile_metres();
    tiles.near(frame.centre, reach, im.map_tiles_ahead);
    tiles.mark(im.map_tiles_under, im.map_tiles_ahead, frame_);
    FrameStats tile_stats;
    for (const MapTileIndex& i : im.map_tiles_under) {
        if (tiles.find(i)) continue;
        draw_map_tile(tiles, tiles.add_needed(i, frame_), lighting, tile_stats);
        ++stats_.map_tiles_made;
    }
    for (const MapTileIndex& i : im.map_tiles_ahead) {
        if (tiles.find(i)) continue;
        if (MapTile* tile = tiles.add_ahead(i, frame_)) {
            draw_map_tile(tiles, *tile, lighting, tile_stats);
            ++stats_.map_tiles_made;
        }
        break;
    }
    stats.draw_calls += tile_stats.draw_calls;
}

void Renderer::draw_map_tile(MapTileCache& tiles, MapTile& tile, MeshLighting lighting,
                             FrameStats& stats) {
    Impl& im = *impl_;
    const float metres = tiles.tile_metres();
    const float pixels_per_metre = static_cast<float>(MapTileCache::kInner) / metres;
    const float margin = static_cast<float>(MapTileCache::kMargin) / pixels_per_metre;
    const Vec2 lo = tiles.square_min(tile.index) - margin;
    const Vec2 hi = tiles.square_max(tile.index) + margin;
    // The static meshes reaching the square or its margin, as the map's own
    // view picks them: no decorations, none under a pixel across.
    im.opaque.clear();
    im.transparent.clear();
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (const StaticItem& s : im.static_world.items()) {
        if (s.decorative || s.radius * pixels_per_metre < 1.0f) continue;
        const Vec2 at(s.centre.x, s.centre.z);
        const Vec2 d = at - glm::clamp(at, lo, hi);
        if (glm::dot(d, d) > s.radius * s.radius) continue;
        low = std::min(low, s.centre.y - s.radius);
        high = std::max(high, s.centre.y + s.radius);
        im.opaque.push_back({&im.meshes[static_cast<std::size_t>(s.primitive)], s.model, s.color,
                             s.emissive, s.texture, s.tiling, s.cast_shadows, s.closed, 0.0f,
                             s.radius, s.radius * pixels_per_metre, BatchRange(), false, true, &s});
    }
    if (im.opaque.empty()) low = high = 0.0f;
    // Within a texture the highest top first, as near to far, and of equal
    // tops the smaller first: a marking whose top is the road's wins wherever
    // the tile lies (a view's distance order picks by where its camera is).
    // `distance` holds the top's depth below the highest point.
    for (DrawItem& d : im.opaque) {
        const MeshData& mesh = d.mesh->data;
        const Vec3 half = (mesh.bounds_max - mesh.bounds_min) * 0.5f;
        const float top = Vec3(d.model * Vec4(d.mesh->centre, 1.0f)).y +
                          std::abs(d.model[0].y) * half.x + std::abs(d.model[1].y) * half.y +
                          std::abs(d.model[2].y) * half.z;
        d.distance = high - top;
    }
    std::sort(im.opaque.begin(), im.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.radius != b.radius) return a.radius < b.radius;
        return a.source < b.source;  // the buffer's order
    });
    // Their faces turned up, in that order, as the static buffer's indices
    // for this tile (what a view left there is its own).
    FaceCulling from_above;
    from_above.on = true;
    from_above.orthographic = true;
    from_above.forward = Vec3(0.0f, -1.0f, 0.0f);
    im.static_stream.clear();
    for (DrawItem& d : im.opaque)
        d.range = im.static_world.append_facing(*d.source, from_above, im.static_stream);
    im.static_batch.upload_indices(im.static_stream);
    tile.meshes = static_cast<int>(im.opaque.size());
    Mat4 view_proj(1.0f);
    if (!im.map_tile_pass.begin_tile(tiles, tile, kMapClear, low, high, view_proj)) {
        warn_once("map tile", "renderer: minimap: the tiles' framebuffer is incomplete");
        return;
    }
    lighting.view_proj = view_proj;
    lighting.camera_pos = Vec3((lo.x + hi.x) * 0.5f, high, (lo.y + hi.y) * 0.5f);
    draw_opaque_meshes(lighting, stats);
}

void Renderer::draw_map_marks(const engine::Minimap& m, int w, int h, FrameStats& stats) {
    Impl& im = *impl_;
    const engine::MapMarks& marks = m.marks;
    if (marks.route.size() < 2 && marks.marks.empty() && marks.labels.empty()) return;
    MapDrawing& d = im.map_drawing;
    build_map_drawing(marks, m.frame(Vec2(static_cast<float>(w), static_cast<float>(h))), d);
    stats.map_marks = d.triangles.size() / 3;
    im.map_marks.upload(d.triangles);
    if (d.route_vertices > 0) {
        im.map_marks.draw(0, d.route_vertices, w, h);
        ++stats.draw_calls;
    }
    if (!d.texts.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        im.begin_overlay(glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h)));
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(im.empty_vao);
        OverlayCommand c;
        c.kind = OverlayCommand::Label;
        c.text_style.align = TextAlign::MiddleCenter;
        c.text_style.wrap = false;
        for (const MapText& t : d.texts) {
            c.text = t.text;
            c.text_style.size = t.size;
            // A dark copy a pixel down and right first: the label reads over
            // streets and roofs alike.
            c.rect = {t.box.min + Vec2(1.0f, -1.0f), t.box.max + Vec2(1.0f, -1.0f)};
            c.text_style.color = Vec4(0.0f, 0.0f, 0.0f, 0.85f * t.colour.a);
            draw_command(c);
            c.rect = t.box;
            c.text_style.color = t.colour;
            draw_command(c);
        }
        im.flush_overlay(stats);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }
    if (d.triangles.size() > d.route_vertices) {
        im.map_marks.draw(d.route_vertices, d.triangles.size(), w, h);
        ++stats.draw_calls;
    }
    // The next view's opaque meshes expect blending off (labels alone leave it on).
    glDisable(GL_BLEND);
}

}  // namespace render
