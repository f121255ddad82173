#include "app/render/renderer.hpp"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <list>
#include <typeinfo>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/renderer_impl.hpp"
#include "app/render/shaders.hpp"
#include "app/render/shadow_view.hpp"
#include "engine/anim/camera_effects.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/anim/particle_effect.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"

namespace render {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

Mat4 gl_view_matrix(const Mat4& pose) {
    // The inverse pose takes world points into the camera's own left-handed
    // frame (forward +Z); mirroring Z turns that into GL eye space (forward -Z).
    // The mirror keeps screen-space winding, so front faces stay front faces.
    const Mat4 flip_z = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    return flip_z * glm::inverse(pose);
}

Vec4 RgbaImage::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return Vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
}

using namespace renderer_parts;

std::unique_ptr<Renderer> Renderer::create(engine::Engine& engine, RendererOptions options,
                                           std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer(engine, std::move(options)));
    if (!r->init(error)) return nullptr;
    return r;
}

Renderer::Renderer(engine::Engine& engine, RendererOptions options)
    : engine_(engine),
      options_(std::move(options)),
      materials_(options_.materials),
      width_(std::max(options_.width, 1)),
      height_(std::max(options_.height, 1)),
      quality_level_(std::clamp(options_.quality_level, 0, engine::kQualityLevelCount - 1)) {}

Renderer::~Renderer() {
    if (impl_) engine_.remove_system(*this);
}

bool Renderer::init(std::string& error) {
    if (!context_supported(error)) return false;
    impl_ = std::make_unique<Impl>();
    Impl& im = *impl_;
    for (int shadows = 0; shadows < 2; ++shadows) {
        for (int textured = 0; textured < 2; ++textured) {
            for (int sides = 0; sides < 2; ++sides) {
                const std::string defines =
                    fmt::format("#define SHADOWS {}\n#define TEXTURED {}\n#define TWO_SIDED {}\n",
                                shadows, textured, sides);
                const std::string vs = defines + shaders::kMeshVertex;
                const std::string fs = defines + shaders::kMeshFragment;
                if (!im.mesh[sides][shadows][textured].build(
                        fmt::format("mesh (shadows {}, textured {}, two-sided {})", shadows,
                                    textured, sides),
                        vs.c_str(), fs.c_str(), error)) {
                    impl_.reset();
                    return false;
                }
            }
        }
    }
    for (int radial = 0; radial < 2; ++radial) {
        const std::string fs =
            fmt::format("#define RADIAL {}\n", radial) + shaders::kOverlayFragment;
        if (!im.overlay[static_cast<std::size_t>(radial)].build(
                fmt::format("overlay (radial {})", radial), shaders::kOverlayVertex, fs.c_str(),
                error)) {
            impl_.reset();
            return false;
        }
    }
    if (!im.depth.build("depth", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !im.sky.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !im.copy.build("copy", shaders::kCopyVertex, shaders::kCopyFragment, error) ||
        !im.particles.init(error) || !im.rain.init(error) || !im.map_marks.init(error)) {
        impl_.reset();
        return false;
    }
    if (!im.map_tile_pass.init(error)) {
        impl_.reset();
        return false;
    }
    im.batch.init();
    im.static_batch.init();
    auto keep = [](MeshData data, MeshShape& shape) {
        shape.centre = (data.bounds_min + data.bounds_max) * 0.5f;
        shape.radius = glm::length(data.bounds_max - data.bounds_min) * 0.5f;
        shape.data = std::move(data);
    };
    for (int p = 0; p < engine::kPrimitiveCount; ++p) {
        const auto prim = static_cast<engine::Primitive>(p);
        keep(build_primitive(prim), im.meshes[static_cast<std::size_t>(p)]);
        if (is_round(prim))
            keep(build_primitive(prim, kSmallSegments),
                 im.small_meshes[static_cast<std::size_t>(p)]);
    }
    glGenVertexArrays(1, &im.empty_vao);
    glGetIntegerv(GL_MAX_SAMPLES, &im.max_samples);
    // The 3D view can only go straight into the window if it has a depth
    // buffer (the window asks for one; a driver may give none).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &im.window_depth_bits);
    if (glGetError() != GL_NO_ERROR) im.window_depth_bits = 0;

    glGenTextures(1, &im.shadow_tex);
    glBindTexture(GL_TEXTURE_2D, im.shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, im.shadow_size, im.shadow_size, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &im.shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, im.shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, im.shadow_tex, 0);
    // No colour: glDrawBuffers, which OpenGL ES has too (it lacks glDrawBuffer).
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete";
        impl_.reset();
        return false;
    }
    im.ttf_ready = TTF_Init() == 0;
    if (!im.ttf_ready)
        engine::log_line(fmt::format("renderer: text is off, SDL_ttf failed: {}", TTF_GetError()));
    ensure_targets();
    if (!im.scene.fbo) {
        error = fmt::format("cannot make a {}x{} framebuffer", width_, height_);
        impl_.reset();
        return false;
    }
    engine_.add_system(*this);
    return true;
}

void Renderer::warn_once(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) engine::log_line(message);
}

void Renderer::set_output_size(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Renderer::set_quality_level(int level) {
    quality_level_ = std::clamp(level, 0, engine::kQualityLevelCount - 1);
}

void Renderer::set_anti_aliasing(int samples) {
    aa_override_ = samples < 0 ? -1 : std::clamp(samples, 0, 8);
}

void Renderer::ensure_targets() {
    Impl& im = *impl_;
    const engine::QualitySettings& q = engine::quality_settings(quality_level_);
    int samples = aa_override_ >= 0 ? aa_override_ : q.msaa_samples;
    samples = std::min(samples, im.max_samples);
    if (samples == 1) samples = 0;
    const int sw = std::max(1, static_cast<int>(std::lround(width_ * q.render_scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height_ * q.render_scale)));
    std::string error;
    if (im.scene.width != sw || im.scene.height != sh || im.scene.samples != samples ||
        !im.scene.fbo) {
        if (!make_target(im.scene, sw, sh, samples, true, error)) {
            warn_once("target:" + error, "renderer: " + error + "; drawing without multisampling");
            make_target(im.scene, sw, sh, 0, true, error);
        }
        destroy_target(im.resolve);
        // A multisampled image is resolved into a plain one first: the window's
        // own framebuffer may have another pixel format, which a multisample
        // resolve does not convert.
        if (im.scene.fbo && im.scene.samples > 0) make_target(im.resolve, sw, sh, 0, false, error);
    }
}

bool Renderer::draws_to_window() const {
    const Impl& im = *impl_;
    const engine::QualitySettings& q = engine::quality_settings(quality_level_);
    return direct_to_window_ && im.window_depth_bits >= 16 && im.scene.samples == 0 &&
           im.scene.width == width_ && im.scene.height == height_ && q.render_scale >= 1.0f;
}

std::size_t Renderer::cached_text_count() const {
    return impl_ ? impl_->text_cache.size() : 0;
}

namespace {

std::array<Vec4, 6> frustum_planes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    std::array<Vec4, 6> p{row(3) + row(0), row(3) - row(0), row(3) + row(1),
                          row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (auto& v : p)
        v /= glm::length(Vec3(v));
    return p;
}

enum class InView { No, AtEdge, Inside };

InView sphere_in_view(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
    InView in = InView::Inside;
    for (const Vec4& p : planes) {
        const float d = glm::dot(Vec3(p), c) + p.w;
        if (d < -r) return InView::No;
        if (d < r) in = InView::AtEdge;
    }
    return in;
}

// Steps ahead at which gather_meshes asks for a mesh's memory.
constexpr std::size_t kFetchAhead = 8;

// Asks the processor to start fetching all of `x` into its caches.
template <typename T>
void prefetch(const T& x) {
    const char* p = reinterpret_cast<const char*>(&x);
    for (std::size_t offset = 0; offset < sizeof(T); offset += 64)
        __builtin_prefetch(p + offset);
}

}  // namespace

void Renderer::render() {
    ++frame_;
    stats_ = FrameStats{};
    ensure_targets();
    Impl& im = *impl_;
    if (!im.scene.fbo) {
        overlay_.clear();
        return;
    }
    im.clock.start();
    im.screen_ui.clear();
    im.world_ui.clear();
    im.map_jobs.clear();
    scan_scene();
    for (const engine::Minimap* m : im.scan.minimaps) {
        const engine::GameObject* view = m->view.get();
        if (m->is_active_and_enabled() && view && view->active_in_hierarchy() && m->check().empty())
            im.map_jobs.push_back({m, view});
    }
    queue_ui(im.screen_ui, im.world_ui);
    im.clock.lap(stats_.steps.prepare);
    // The picture is composed straight in the default framebuffer: the 3D
    // view drawn there, or drawn offscreen and copied (scaled, resolved)
    // once; the UI over it.
    stats_.direct_to_window = draws_to_window();
    if (stats_.direct_to_window) {
        draw_scene(im.world_ui, Output{0, width_, height_}, true);
    } else {
        draw_scene(im.world_ui, Output{im.scene.fbo, im.scene.width, im.scene.height}, true);
        present(0);
    }
    im.clock.lap(stats_.steps.copy);
    draw_overlay(0, width_, height_, im.screen_ui, overlay_.commands());
    im.clock.lap(stats_.steps.ui);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    im.shown_ui.swap(im.screen_ui);
    overlay_.take(im.shown_overlay);
    im.shown_width = width_;
    im.shown_height = height_;
    im.shown_direct = stats_.direct_to_window;
    im.shown = true;
    // Text unused for a few seconds leaves the cache.
    im.evict_text(frame_, 180);
    // A driver error means a frame drew wrongly; say so once per kind.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        warn_once(fmt::format("gl:{:x}", e),
                  fmt::format("renderer: OpenGL reported error 0x{:x} during a frame", e));
}

void Renderer::scan_scene() {
    Impl::Scan& scan = impl_->scan;
    if (!scan.stamp.current(engine_.structure_revision())) {
        scan.meshes.clear();
        scan.particles.clear();
        scan.minimaps.clear();
        // One walk for all of them. The types are final, so typeid matches
        // what a cast would. Meshes are kept only when shown: turning one on
        // or off changes the revision, and asking each of them every frame
        // whether it is still active walks its parents through memory.
        engine_.for_each_active_object([&](engine::GameObject& o) {
            for (const auto& owned : o.components()) {
                engine::Component* c = owned.get();
                const std::type_info& type = typeid(*c);
                if (type == typeid(engine::MeshRenderer)) {
                    if (c->is_active_and_enabled())
                        scan.meshes.push_back(static_cast<engine::MeshRenderer*>(c));
                } else if (type == typeid(engine::ParticleEffect)) {
                    scan.particles.push_back(static_cast<engine::ParticleEffect*>(c));
                } else if (type == typeid(engine::Minimap)) {
                    scan.minimaps.push_back(static_cast<engine::Minimap*>(c));
                }
            }
            return true;
        });
        scan.stamp.mark(engine_.structure_revision());
    }
    update_statics();
    scan.camera = engine::find_active_camera(engine_);
    scan.settings = engine::find_render_settings(engine_);
    scan.light = engine::find_main_light(engine_);
}

Renderer::MeshLook Renderer::look_of(const engine::MeshRenderer& mr) {
    Impl& im = *impl_;
    MeshLook look{mr.color, Vec3(0.0f), 0, Vec2(1.0f), mr.color.a < 0.999f};
    const std::string* texture = &mr.texture;
    if (!mr.material.empty()) {
        const engine::Material* m = materials_ ? materials_->find(mr.material.name) : nullptr;
        if (!m) {
            const std::string path = mr.game_object().path();
            warn_once("mat:" + mr.material.name + ":" + path,
                      fmt::format("renderer: MeshRenderer on \"{}\": material \"{}\" is "
                                  "not in the material library",
                                  path, mr.material.name));
        } else {
            look.color *= m->color;
            look.emissive = m->emissive;
            look.tiling = m->tiling;
            look.transparent = look.transparent || m->transparent;
            if (texture->empty()) texture = &m->texture;
        }
    }
    if (texture->empty()) return look;
    // One key string reused for every mesh: no allocation per mesh.
    std::string& key = im.texture_key;
    key.assign("textures/").append(*texture);
    auto it = im.textures.find(key);
    if (it == im.textures.end()) {
        GLuint id = 0;
        std::string why;
        if (!plain_name(*texture)) {
            why = "must be a plain file name inside textures/";
        } else {
            std::filesystem::path file = options_.assets_dir / "textures" / *texture;
            if (!file.has_extension()) file += ".png";
            id = load_texture(file, true, why);
        }
        if (!id)
            engine::log_line(fmt::format("renderer: MeshRenderer on \"{}\": texture \"{}\" {}",
                                         mr.game_object().path(), *texture, why));
        it = im.textures.emplace(key, id).first;
    }
    look.texture = it->second;
    return look;
}

void Renderer::update_statics() {
    Impl& im = *impl_;
    // Looks are read at baking: another material library bakes anew.
    if (materials_ != im.baked_materials) {
        im.static_tracker.clear();
        im.baked_materials = materials_;
    }
    // Opaque flat shapes: round ones change their number of sides with their
    // size on screen, see-through ones are sorted by distance every frame.
    auto bakeable = [&](const engine::MeshRenderer& mr) {
        const auto prim = mr.primitive();
        return prim && !is_round(*prim) && !look_of(mr).transparent;
    };
    if (!im.static_tracker.update(im.scan.meshes, engine_.structure_revision(), bakeable)) return;
    std::vector<StaticItem> items;
    items.reserve(im.static_tracker.statics().size());
    for (const engine::MeshRenderer* mr : im.static_tracker.statics()) {
        const auto prim = static_cast<std::size_t>(*mr->primitive());
        const MeshLook look = look_of(*mr);
        StaticItem it;
        it.mesh = &im.meshes[prim].data;
        it.primitive = static_cast<int>(prim);
        it.model = mr->game_object().transform().local_to_world();
        it.color = look.color;
        it.emissive = look.emissive;
        it.texture = look.texture;
        it.tiling = look.tiling;
        it.cast_shadows = mr->cast_shadows;
        it.closed = is_closed(*mr->primitive());
        it.decorative = mr->decorative;
        items.push_back(it);
    }
    im.static_world.build(std::move(items));
    // Each view (and map tile) hands over its own facing faces as indices.
    im.static_batch.upload_vertices(im.static_world.vertices());
}

std::uint64_t Renderer::static_builds() const {
    return impl_ ? impl_->static_world.builds() : 0;
}

std::size_t Renderer::static_mesh_count() const {
    return impl_ ? impl_->static_world.items().size() : 0;
}

void Renderer::gather_meshes(const MeshView& v, FrameStats& stats) {
    Impl& im = *impl_;
    const auto planes = frustum_planes(v.view_proj);
    im.opaque.clear();
    im.transparent.clear();
    im.shadow_only.clear();
    // Whether a mesh of bounding sphere (centre, radius) is drawn in this
    // view, and then its distance, its radius on screen in pixels, and
    // whether it reaches past an edge of the view.
    struct Placed {
        bool shown;
        float distance, on_screen;
        bool at_edge;
    };
    auto place = [&](Vec3 centre, float radius) {
        const float distance = glm::length(centre - v.camera_pos);
        const InView in_view = sphere_in_view(planes, centre, radius);
        // Culled meshes cast no shadow either: a building just out of view
        // loses its shadow, which is cheaper than a second pass over the scene.
        if (distance - radius > v.draw_distance || in_view == InView::No)
            return Placed{false, distance, 0.0f, false};
        const float on_screen =
            v.orthographic ? radius * v.pixels_per_unit : radius * v.pixels_per_unit / distance;
        // Too small to show.
        return Placed{on_screen >= v.min_on_screen, distance, on_screen, in_view == InView::AtEdge};
    };
    // The loop is bound by fetching the meshes and their transforms, which
    // lie scattered in memory: asking for those a few steps ahead lets the
    // fetches overlap instead of waiting for one after another.
    const std::vector<engine::MeshRenderer*>& meshes = im.static_tracker.moving();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (i + kFetchAhead < meshes.size()) prefetch(*meshes[i + kFetchAhead]);
        if (i + kFetchAhead / 2 < meshes.size())
            prefetch(meshes[i + kFetchAhead / 2]->game_object().transform());
        engine::MeshRenderer* mr = meshes[i];
        const engine::GameObject& o = mr->game_object();
        if (mr->decorative && !v.decorations) continue;
        const auto prim = mr->primitive();
        if (!prim) {
            warn_once("shape:" + o.path() + ":" + mr->shape,
                      fmt::format("renderer: MeshRenderer on \"{}\": shape \"{}\" is not one "
                                  "of box, sphere, cylinder, capsule, plane, quad, dome",
                                  o.path(), mr->shape));
            continue;
        }
        const MeshShape* mesh_ptr = &im.meshes[static_cast<std::size_t>(*prim)];
        const Mat4 model = o.transform().local_to_world();
        const Vec3 centre = Vec3(model * Vec4(mesh_ptr->centre, 1.0f));
        const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                      glm::length(Vec3(model[2]))});
        const float radius = mesh_ptr->radius * scale;
        const Placed p = place(centre, radius);
        if (!p.shown) {
            ++stats.meshes_culled;
            continue;
        }
        if (is_round(*prim) && p.on_screen < kSmallOnScreen)
            mesh_ptr = &im.small_meshes[static_cast<std::size_t>(*prim)];
        const MeshLook look = look_of(*mr);
        const DrawItem item{mesh_ptr,     model,       look.color,       look.emissive,
                            look.texture, look.tiling, mr->cast_shadows, is_closed(*prim),
                            p.distance,   radius,      p.on_screen,      {},
                            p.at_edge,    false};
        (look.transparent ? im.transparent : im.opaque).push_back(item);
    }
    static const std::vector<StaticItem> kNoStatics;
    for (const StaticItem& s : v.statics ? im.static_world.items() : kNoStatics) {
        if (s.decorative && !v.decorations) continue;
        const Placed p = place(s.centre, s.radius);
        if (!p.shown) {
            ++stats.meshes_culled;
            continue;
        }
        // Its range, in the view's stream of facing faces, comes with the batch.
        im.opaque.push_back({&im.meshes[static_cast<std::size_t>(s.primitive)], s.model, s.color,
                             s.emissive, s.texture, s.tiling, s.cast_shadows, s.closed, p.distance,
                             s.radius, p.on_screen, BatchRange(), p.at_edge, true, &s});
    }
    if (v.occlusion_width > 0 && v.occlusion_height > 0 && !v.orthographic) hide_occluded(v, stats);
}

void Renderer::hide_occluded(const MeshView& v, FrameStats& stats) {
    Impl& im = *impl_;
    // The occluders: the opaque boxes that cover the most of the view.
    const MeshShape* box = &im.meshes[static_cast<std::size_t>(engine::Primitive::Box)];
    im.occluders.clear();
    for (std::size_t i = 0; i < im.opaque.size(); ++i)
        if (im.opaque[i].mesh == box && im.opaque[i].on_screen >= kOccluderOnScreen)
            im.occluders.push_back(i);
    const std::size_t n = std::min(im.occluders.size(), kMaxOccluders);
    std::partial_sort(im.occluders.begin(), im.occluders.begin() + static_cast<std::ptrdiff_t>(n),
                      im.occluders.end(), [&](std::size_t a, std::size_t b) {
                          return im.opaque[a].on_screen > im.opaque[b].on_screen;
                      });
    im.occluders.resize(n);
    if (im.occluders.empty()) return;
    im.occlusion.reset(v.view_proj, v.camera_pos, v.occlusion_width, v.occlusion_height);
    for (std::size_t i : im.occluders) {
        const DrawItem& d = im.opaque[i];
        im.occlusion.add_box(d.model, d.mesh->data.bounds_min, d.mesh->data.bounds_max);
    }
    // An occluder is never hidden by the others: they may only cover it in
    // part, and it is drawn anyway.
    std::sort(im.occluders.begin(), im.occluders.end());
    auto hidden = [&](const DrawItem& d) {
        return !im.occlusion.may_be_visible(d.model, d.mesh->data.bounds_min,
                                            d.mesh->data.bounds_max);
    };
    std::size_t kept = 0, next_occluder = 0;
    for (std::size_t i = 0; i < im.opaque.size(); ++i) {
        const bool occluder =
            next_occluder < im.occluders.size() && im.occluders[next_occluder] == i;
        if (occluder) ++next_occluder;
        if (!occluder && hidden(im.opaque[i])) {
            if (v.keep_hidden_casters && im.opaque[i].cast_shadows)
                im.shadow_only.push_back(im.opaque[i]);
            continue;
        }
        im.opaque[kept++] = im.opaque[i];
    }
    stats.meshes_occluded += static_cast<int>(im.opaque.size() - kept);
    im.opaque.resize(kept);
    // See-through meshes are all drawn: they are few (glass, the goal's beacon), and
    // the coarse test once left out a strip of a beacon standing past a crane's leg
    // that showed without culling.
}

void Renderer::batch_meshes(const FaceCulling& culling, const ShadowView* shadow) {
    Impl& im = *impl_;
    // Opaque meshes of one texture are drawn in one call, near to far within it
    // (what is in front still hides what is behind, the depth test decides;
    // near first spares shading hidden pixels). Those wholly inside the view
    // get a call of their own: the driver clips a call's triangles one by one
    // on a slower path as soon as any of its vertices lies outside the view.
    // Transparent ones blend far to near, and a call keeps its triangles'
    // order, so neighbours of one texture still go in one call.
    std::sort(im.opaque.begin(), im.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.baked != b.baked) return b.baked;
        if (a.at_edge != b.at_edge) return b.at_edge;
        return a.distance < b.distance;
    });
    std::sort(im.transparent.begin(), im.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    MeshBatchData& data = im.batch.data();
    data.clear();
    // The normal matrix is worked out here, only for the meshes that reach the
    // batch (not for those the occlusion test left out).
    auto add = [&](DrawItem& d, const FaceCulling& faces) {
        d.range = data.add(d.mesh->data, d.model, glm::transpose(glm::inverse(glm::mat3(d.model))),
                           d.color, d.emissive, d.tiling, faces);
    };
    // Opaque meshes are drawn with back faces culled, see-through ones show
    // both sides.
    for (DrawItem& d : im.opaque)
        if (!d.baked) add(d, culling);
    for (DrawItem& d : im.transparent)
        add(d, FaceCulling{});
    // The static meshes' faces this view sees, in its order: a run of them
    // lies together in the stream and takes one range.
    im.static_stream.clear();
    for (DrawItem& d : im.opaque)
        if (d.baked) d.range = im.static_world.append_facing(*d.source, culling, im.static_stream);
    // The shadow casters again after them, with the faces the sun sees (the
    // depth nearest the sun is a closed shape's face turned to it): the view
    // keeps only the faces turned to the camera, and both sets together are
    // fewer than every face of every caster.
    im.caster_ranges.clear();
    im.static_casters_closed.clear();
    im.static_casters_open.clear();
    if (shadow) {
        FaceCulling to_sun;
        to_sun.on = true;
        to_sun.orthographic = true;
        to_sun.forward = shadow->light_dir;
        auto add_caster = [&](const DrawItem& d) {
            if (!d.cast_shadows ||
                !shadow->reaches(Vec3(d.model * Vec4(d.mesh->centre, 1.0f)), d.radius))
                return;
            if (d.baked) {
                // Closed ones by the faces turned to the sun, open ones by all.
                (d.closed ? im.static_casters_closed : im.static_casters_open)
                    .add(im.static_world.append_facing(*d.source, d.closed ? to_sun : FaceCulling{},
                                                       im.static_stream));
                return;
            }
            const BatchRange r = data.add(d.mesh->data, d.model, glm::mat3(1.0f), d.color,
                                          d.emissive, d.tiling, d.closed ? to_sun : FaceCulling{});
            // One after another in the batch: one range for all.
            if (im.caster_ranges.empty())
                im.caster_ranges.push_back(r);
            else
                im.caster_ranges.back().count += r.count;
        };
        for (const DrawItem& d : im.opaque)
            add_caster(d);
        for (const DrawItem& d : im.shadow_only)
            add_caster(d);
    }
    im.batch.upload();
    im.static_batch.upload_indices(im.static_stream);
}

void Renderer::draw_opaque_meshes(const MeshLighting& l, FrameStats& stats) {
    Impl& im = *impl_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (auto& sides : im.mesh)
        for (Program& p : sides[l.shadows ? 1 : 0]) {
            p.use();
            p.set("u_view_proj", l.view_proj);
            p.set("u_shadow_matrix", l.shadow_matrix);
            p.set("u_light_dir", l.light_dir);
            p.set("u_light_color", l.light_color);
            p.set("u_ambient", l.ambient);
            p.set("u_camera_pos", l.camera_pos);
            p.set("u_fog_color", l.fog_color);
            p.set("u_fog_density2", l.fog ? l.fog_density * l.fog_density : 0.0f);
            p.set("u_texture", 0);
            p.set("u_shadow_map", 1);
        }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, im.shadow_tex);
    glActiveTexture(GL_TEXTURE0);

    im.batch.bind();
    im.bound_texture = ~0u;
    for (std::size_t i = 0; i < im.opaque.size();) {
        std::size_t j = i + 1;
        while (j < im.opaque.size() && im.opaque[j].texture == im.opaque[i].texture &&
               im.opaque[j].at_edge == im.opaque[i].at_edge &&
               im.opaque[j].baked == im.opaque[i].baked)
            ++j;
        im.draw_run(im.opaque, i, j, false, l.shadows, stats);
        i = j;
    }
}

void Renderer::draw_transparent_meshes(bool shadows, FrameStats& stats) {
    Impl& im = *impl_;
    if (im.transparent.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    im.bound_texture = ~0u;  // another program may have run since the opaque ones
    im.batch.bind();
    for (std::size_t i = 0; i < im.transparent.size();) {
        std::size_t j = i + 1;
        while (j < im.transparent.size() && im.transparent[j].texture == im.transparent[i].texture)
            ++j;
        im.draw_run(im.transparent, i, j, true, shadows, stats);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::draw_scene(const std::vector<WorldCanvas>& world_ui, Output target, bool maps) {
    Impl& im = *impl_;
    const engine::QualitySettings& q = engine::quality_settings(quality_level_);
    engine::Camera* cam = im.scan.camera;
    engine::RenderSettings* settings = im.scan.settings;
    engine::Light* light = im.scan.light;
    const engine::RenderSettings defaults;
    const engine::RenderSettings& rs = settings ? *settings : defaults;

    if (!cam) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    stats_.had_camera = true;

    // Camera.
    const Mat4 view = gl_view_matrix(pose_of(cam->transform()));
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // Out-of-range camera values are drawn clamped, and said once.
    if (!(cam->near_clip > 0.0f) || !(cam->far_clip > cam->near_clip) ||
        !(cam->field_of_view >= 1.0f && cam->field_of_view <= 179.0f))
        warn_once("camera:" + cam->game_object().path(),
                  fmt::format("renderer: Camera on \"{}\": needs 0 < near_clip ({}) < far_clip "
                              "({}) and field_of_view ({}) in 1..179; drawing with clamped values",
                              cam->game_object().path(), cam->near_clip, cam->far_clip,
                              cam->field_of_view));
    const float near_clip = std::max(cam->near_clip, 0.01f);
    const float far_clip = std::max(cam->far_clip, near_clip + 0.1f);
    const Mat4 proj = glm::perspective(glm::radians(std::clamp(cam->field_of_view, 1.0f, 179.0f)),
                                       aspect, near_clip, far_clip);
    const Mat4 view_proj = proj * view;
    im.view_proj = view_proj;
    const Vec3 cam_pos = cam->transform().position();
    im.view_eye = cam_pos;
    const Vec3 cam_fwd = cam->transform().forward();
    // Pixels a unit-radius object spans one unit in front of the camera.
    const float pixels_per_unit =
        static_cast<float>(target.height) * 0.5f /
        std::tan(glm::radians(std::clamp(cam->field_of_view, 1.0f, 179.0f)) * 0.5f);
    const float draw_distance = std::min(q.draw_distance, far_clip);

    // Light.
    Vec3 light_dir = glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
    Vec3 light_color(0.0f);
    if (light) {
        if (!(light->intensity >= 0.0f))
            warn_once("light:" + light->game_object().path(),
                      fmt::format("renderer: Light on \"{}\": intensity {} is below 0; drawing "
                                  "it dark",
                                  light->game_object().path(), light->intensity));
        light_dir = glm::normalize(light->transform().forward());
        light_color = light->color * std::max(light->intensity, 0.0f);
    }

    if (settings && !(settings->fog_density >= 0.0f))
        warn_once("fog:" + settings->game_object().path(),
                  fmt::format("renderer: RenderSettings on \"{}\": fog_density {} is below 0; "
                              "drawing without fog",
                              settings->game_object().path(), settings->fog_density));

    // The minimaps before this view. Software GL draws the pixels of one
    // framebuffer after another, each once it has been handed all of it: a
    // map handed over now is drawn by the driver's otherwise idle workers
    // while this view is gathered, instead of delaying this view's copy to
    // the window. It also leaves the map's image released by the driver by
    // the time the UI samples it (one handed over after the view stays held
    // until the driver reuses its slot, and sampling it would stall the UI).
    im.clock.lap(stats_.steps.meshes);  // the camera and the light
    if (maps) {
        MeshLighting map_lighting;
        map_lighting.light_dir = light_dir;
        map_lighting.light_color = light_color;
        map_lighting.ambient = rs.ambient_color;
        draw_minimaps(map_lighting);
    }
    im.clock.lap(stats_.steps.maps);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    glDepthMask(GL_TRUE);

    // Sky.
    const engine::SkyGradient* sky = nullptr;
    if (!rs.sky.empty()) {
        const engine::Material* m = materials_ ? materials_->find(rs.sky.name) : nullptr;
        if (!m)
            warn_once("sky:" + rs.sky.name,
                      fmt::format("renderer: RenderSettings on \"{}\": sky material \"{}\" is not "
                                  "in the material library",
                                  settings ? settings->game_object().path() : "", rs.sky.name));
        else if (!m->sky)
            warn_once("sky:" + rs.sky.name,
                      fmt::format("renderer: RenderSettings on \"{}\": material \"{}\" has no "
                                  "sky gradient",
                                  settings ? settings->game_object().path() : "", rs.sky.name));
        else
            sky = &*m->sky;
    }
    // Where the sky is drawn it covers every pixel nothing else did (on the
    // far plane, after the opaque meshes), so only depth needs clearing:
    // software GL pays a pass over the image for the colour.
    const bool sky_fills = sky && cam->clear_with_sky;
    const Vec4 clear = cam->clear_color;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(sky_fills ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Gather meshes.
    MeshView mv;
    mv.view_proj = view_proj;
    mv.camera_pos = cam_pos;
    mv.draw_distance = draw_distance;
    mv.pixels_per_unit = pixels_per_unit;
    mv.decorations = q.decorations;
    // Shadow map: an orthographic view from the light around the camera's
    // neighbourhood, refreshed every frame.
    const bool shadows = q.shadows && light && light->shadows && light_color != Vec3(0.0f);
    // What the view's boxes hide is left out; with shadows, what of it
    // casts one is kept for the shadow pass.
    if (occlusion_culling_) {
        mv.occlusion_width = kOcclusionWidth;
        mv.occlusion_height =
            std::max(1, kOcclusionWidth * target.height / std::max(target.width, 1));
        mv.keep_hidden_casters = shadows;
    }
    im.clock.lap(stats_.steps.meshes);  // the camera, the light and the clear
    gather_meshes(mv, stats_);

    // The view's faces turned to the camera; the shadow casters' turned to
    // the sun after them.
    FaceCulling culling;
    culling.on = true;
    culling.eye = cam_pos;
    const ShadowView sun = make_shadow_view(cam_pos, cam_fwd, light_dir, im.shadow_size);
    batch_meshes(culling, shadows ? &sun : nullptr);
    im.clock.lap(stats_.steps.gather);
    Mat4 shadow_matrix(1.0f);
    if (shadows) {
        shadow_matrix = sun.lookup;
        glBindFramebuffer(GL_FRAMEBUFFER, im.shadow_fbo);
        glViewport(0, 0, im.shadow_size, im.shadow_size);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        im.depth.use();
        im.depth.set("u_view_proj", sun.view_proj);
        im.batch.bind();
        im.batch.draw_many(im.caster_ranges);
        ++stats_.draw_calls;
        // The static casters from their own buffer: the closed ones with
        // the faces turned from the sun culled (what the batch leaves out of
        // the moving ones on the CPU), open ones from both sides.
        im.static_batch.bind();
        if (!im.static_casters_closed.empty()) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            im.static_batch.draw_many(im.static_casters_closed.ranges());
            glDisable(GL_CULL_FACE);
            ++stats_.draw_calls;
        }
        if (!im.static_casters_open.empty()) {
            im.static_batch.draw_many(im.static_casters_open.ranges());
            ++stats_.draw_calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
    }

    // Meshes.
    MeshLighting lighting;
    lighting.view_proj = view_proj;
    lighting.shadow_matrix = shadow_matrix;
    lighting.light_dir = light_dir;
    lighting.light_color = light_color;
    lighting.ambient = rs.ambient_color;
    lighting.camera_pos = cam_pos;
    lighting.fog = rs.fog;
    lighting.fog_color = rs.fog_color;
    lighting.fog_density = std::max(rs.fog_density, 0.0f);
    lighting.shadows = shadows;
    draw_opaque_meshes(lighting, stats_);

    // The sky after the opaque meshes, on the far plane: only pixels nothing
    // covered are shaded (software GL pays for every pixel).
    if (sky_fills) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        im.sky.use();
        im.sky.set("u_inverse_view_proj", glm::inverse(view_proj));
        im.sky.set("u_camera_pos", cam_pos);
        im.sky.set("u_top", sky->top);
        im.sky.set("u_horizon", sky->horizon);
        im.sky.set("u_bottom", sky->bottom);
        im.sky.set("u_sun", sky->sun);
        im.sky.set("u_light_dir", light_dir);
        glBindVertexArray(im.empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.draw_calls;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    }

    draw_transparent_meshes(shadows, stats_);

    // Particles among the transparent things: behind what stands in front.
    EffectView effects;
    effects.view_proj = view_proj;
    effects.camera_pos = cam_pos;
    effects.camera_right = cam->transform().right();
    effects.camera_up = cam->transform().up();
    effects.draw_distance = draw_distance;
    effects.fog = rs.fog && rs.fog_density > 0.0f;
    effects.fog_color = rs.fog_color;
    effects.fog_density = std::max(rs.fog_density, 0.0f);
    stats_.particles = static_cast<int>(im.particles.draw(im.scan.particles, effects));

    // World-space canvases: in the world, hidden by what stands in front.
    if (!world_ui.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(im.empty_vao);
        for (const WorldCanvas& w : world_ui) {
            im.begin_overlay(view_proj * w.to_world, true);
            for (const OverlayCommand& c : w.commands)
                draw_command(c);
            im.flush_overlay(stats_);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    // Rain over the finished 3D image, so it falls in front of everything
    // but the UI.
    for (const engine::CameraRain* rain : cam->game_object().get_components<engine::CameraRain>()) {
        if (rain->is_raining())
            stats_.rain_streaks +=
                static_cast<int>(im.rain.draw(*rain, target.width, target.height));
    }
    im.clock.lap(stats_.steps.meshes);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

void Renderer::present(unsigned fbo) {
    Impl& im = *impl_;
    // The 3D image (resolved first when multisampled) scaled to the output.
    const Target* src = &im.scene;
    if (im.scene.samples > 0 && im.resolve.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, im.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.resolve.fbo);
        glBlitFramebuffer(0, 0, im.scene.width, im.scene.height, 0, 0, im.resolve.width,
                          im.resolve.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        src = &im.resolve;
    }
    draw_3d_image(im.copy, im.empty_vao, *src, fbo, width_, height_);
}

Renderer::DrawnGeometry Renderer::drawn_geometry() const {
    DrawnGeometry g;
    if (!impl_) return g;
    const Impl& im = *impl_;
    g.view_proj = im.view_proj;
    // Of the static meshes, the faces the driver does not cull.
    FaceCulling front;
    front.on = true;
    front.eye = im.view_eye;
    auto add = [&](const std::vector<DrawItem>& list) {
        for (const DrawItem& d : list) {
            const MeshBatchData& data = d.baked ? im.static_world.vertices() : im.batch.data();
            const std::vector<std::uint32_t>& indices = d.baked ? im.static_stream : data.indices();
            for (std::size_t i = d.range.first; i + 2 < d.range.first + d.range.count; i += 3) {
                const BatchVertex* v[3];
                for (std::size_t k = 0; k < 3; ++k)
                    v[k] = &data.vertices()[indices[i + k]];
                if (d.baked && !faces_view(front, v[0]->position, v[1]->position, v[2]->position))
                    continue;
                for (const BatchVertex* c : v) {
                    g.corners.push_back(c->position);
                    g.colours.push_back(c->color);
                }
            }
        }
    };
    add(im.opaque);
    add(im.transparent);
    for (const auto* list : {&im.shown_ui, &im.shown_overlay})
        for (const OverlayCommand& c : *list)
            g.ui_rects.push_back(c.rect);
    return g;
}

RgbaImage Renderer::read_pixels() {
    RgbaImage img;
    if (!impl_ || !impl_->shown) return img;
    Impl& im = *impl_;
    // The last frame composed again, offscreen, from what it was made of: the
    // 3D image still in its target and the UI it showed. Sizes are the
    // frame's own even when the output was resized since.
    const int w = im.shown_width, h = im.shown_height;
    if (im.final.width != w || im.final.height != h || !im.final.fbo) {
        std::string error;
        if (!make_target(im.final, w, h, 0, false, error)) {
            warn_once("target:" + error, "renderer: " + error);
            return img;
        }
    }
    const FrameStats stats = stats_;  // the frame's figures, not the copy's
    if (im.shown_direct) {
        // That frame's 3D view went straight to the window, whose pixels
        // are undefined after the swap: it is drawn again into the offscreen
        // target (full scale at such levels) from the scene, which only
        // frames change. The minimaps' images are still that frame's.
        const int out_w = width_, out_h = height_;
        width_ = w;
        height_ = h;
        ensure_targets();
        scan_scene();
        draw_scene(im.world_ui, Output{im.scene.fbo, im.scene.width, im.scene.height}, false);
        width_ = out_w;
        height_ = out_h;
    }
    const Target* src = im.scene.samples > 0 && im.resolve.fbo ? &im.resolve : &im.scene;
    draw_3d_image(im.copy, im.empty_vao, *src, im.final.fbo, w, h);
    draw_overlay(im.final.fbo, w, h, im.shown_ui, im.shown_overlay);
    stats_ = stats;

    return read_framebuffer(im.final.fbo, w, h);
}

RgbaImage read_framebuffer(unsigned fbo, int width, int height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) *
                                        static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    img.pixels = flip_rows(bottom_up.data(), width, height);
    // The picture is opaque; alpha in the offscreen image is a by-product.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255;
    return img;
}

bool Renderer::save_screenshot(const std::filesystem::path& png, std::string& error) {
    const RgbaImage img = read_pixels();
    if (img.pixels.empty()) {
        error = "no frame has been drawn";
        return false;
    }
    return write_png(png, img.width, img.height, img.pixels.data(), error);
}

}  // namespace render
