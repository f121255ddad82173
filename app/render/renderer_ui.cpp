// The UI canvases and the overlay over the picture: their layout into
// commands, and each command's quads and text.
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/label_fit.hpp"
#include "app/render/renderer_impl.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"

namespace render {

using namespace renderer_parts;

// Tells whether the point `uv` of a quad, 0 to 1 on both axes, lies in its filled part. The amount
// is settled at both ends first, so the tests below see a fraction strictly between 0 and 1.
bool fill_covers(const QuadStyle& s, Vec2 uv) {
    if (s.fill == Fill::None) return true;
    if (s.fill_amount <= 0.0f) return false;
    if (s.fill_amount >= 1.0f) return true;
    if (s.fill == Fill::Horizontal)
        return s.fill_origin == 0 ? uv.x <= s.fill_amount : uv.x >= 1.0f - s.fill_amount;
    if (s.fill == Fill::Vertical)
        return s.fill_origin == 0 ? uv.y <= s.fill_amount : uv.y >= 1.0f - s.fill_amount;
    constexpr float kTau = 6.28318530718f;
    // Radial: the angle is taken from the quad's centre with x as the first argument of atan2, so
    // it starts at straight up and grows clockwise. The point (1, 0.5) gives d = (0.5, 0) and a
    // quarter turn, so it is covered from an amount of 0.25 on, or from 0.75 when filling the
    // other way. A non-zero origin mirrors the point through the centre, which starts the sweep at
    // the bottom.
    Vec2 d = uv - Vec2(0.5f);
    if (s.fill_origin != 0) d = -d;
    float a = std::atan2(d.x, d.y);
    if (a < 0.0f) a += kTau;
    if (!s.fill_clockwise) a = kTau - a;
    return a <= s.fill_amount * kTau;
}

// Turns a straight fill into a smaller plain quad: the rectangle and its texture coordinates are
// cut by the same fraction, so the picture is cropped and not squeezed. A partial radial fill
// cannot be cut to a rectangle and keeps its style for the radial program. `visible` is false when
// nothing is left to draw.
FilledQuad cut_to_fill(const PixelRect& rect, const QuadStyle& style) {
    FilledQuad q{rect, style, true};
    if (style.fill == Fill::None) return q;
    if (style.fill_amount <= 0.0f) {
        q.visible = false;
        return q;
    }
    if (style.fill_amount >= 1.0f || style.fill == Fill::Radial360) {
        if (style.fill_amount >= 1.0f) q.style.fill = Fill::None;
        return q;
    }
    // Axis 0 cuts x and u, axis 1 cuts y and v; origin 0 keeps the low end.
    const int axis = style.fill == Fill::Horizontal ? 0 : 1;
    const float a = style.fill_amount;
    float& lo = q.rect.min[axis];
    float& hi = q.rect.max[axis];
    // `uv` holds the low corner and then the high one, so the same axis of the high corner lies
    // two places on.
    float& uv_lo = q.style.uv[axis];
    float& uv_hi = q.style.uv[axis + 2];
    if (style.fill_origin == 0) {
        // One end moves and the other stays. With x from 100 to 300, u from 0 to 1 and an amount
        // of 0.25, origin 0 gives x 100 to 150 and u 0 to 0.25; the other origin gives x 250 to
        // 300 and u 0.75 to 1.
        hi = lo + (hi - lo) * a;
        uv_hi = uv_lo + (uv_hi - uv_lo) * a;
    } else {
        lo = hi - (hi - lo) * a;
        uv_lo = uv_hi - (uv_hi - uv_lo) * a;
    }
    // The cut has done the fill's work; leaving the style set would apply the fraction a second
    // time to the smaller quad.
    q.style.fill = Fill::None;
    return q;
}

// Queues both lists as one pass in output pixels and draws it into `fbo`. The UI goes first, so
// the overlay lies on top of it. Depth test and face culling stay off afterwards, so a 3D pass
// that follows has to set its own.
void Renderer::draw_overlay(unsigned fbo, int width, int height,
                            const std::vector<OverlayCommand>& ui,
                            const std::vector<OverlayCommand>& overlay) {
    Impl& im = *impl_;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    // Emptied before the early return, so that a frame without labels does not keep the last
    // frame's list.
    drawn_labels_.clear();
    if (overlay.empty() && ui.empty()) return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: a half-transparent quad over an opaque
    // pixel leaves alpha 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel, with the origin at the bottom left and y upwards; the command
    // rectangles follow the same convention.
    im.begin_overlay(glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height)));
    for (const OverlayCommand& c : ui)
        draw_command(c);
    for (const OverlayCommand& c : overlay)
        draw_command(c);
    im.flush_overlay(stats_);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Makes its GL objects at the first pass that has something to draw, sends the atlas rows the
// queued labels need, then issues one draw per run in queue order, since blending depends on that
// order. An empty batch returns before any GL state is touched.
void Renderer::Impl::flush_overlay(FrameStats& stats) {
    if (ui_batch.empty()) return;
    if (!ui_vao) {
        glGenVertexArrays(1, &ui_vao);
        glGenBuffers(1, &ui_vbo);
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        // glVertexAttribPointer records the buffer bound at the time, so ui_vbo must be bound
        // before these calls. The indices and sizes have to agree with the overlay programs'
        // inputs, and the offsets with UiVertex.
        auto attribute = [](GLuint index, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                                  reinterpret_cast<const void*>(offset));
        };
        attribute(0, 2, offsetof(UiVertex, position));
        attribute(1, 2, offsetof(UiVertex, uv));
        attribute(2, 2, offsetof(UiVertex, local));
        attribute(3, 4, offsetof(UiVertex, color));
        attribute(4, 3, offsetof(UiVertex, fill));
        glGenSamplers(1, &ui_filtered_sampler);
        glSamplerParameteri(ui_filtered_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(ui_filtered_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(ui_filtered_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(ui_filtered_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Before the draws, because labels queued since the last flush may have pixels that are not
    // yet in the textures, and before `bound` is set up below, because it binds textures of its
    // own.
    upload_atlas();
    const std::vector<UiVertex>& v = ui_batch.vertices();
    glBindVertexArray(ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    // The storage is replaced at each pass and not overwritten in place, so the driver need not
    // wait for draws that still read the previous contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const Program* in_use = nullptr;
    // No texture has this name, so the first run binds its texture whatever it is.
    GLuint bound = ~0u;
    bool scissor = false;
    glDisable(GL_SCISSOR_TEST);
    for (const UiRun& r : ui_batch.runs()) {
        const Program& p = overlay[r.radial ? 1 : 0];
        if (&p != in_use) {
            p.use();
            in_use = &p;
        }
        if (r.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, r.texture);
            bound = r.texture;
            // A sampler object overrides the filtering of the texture on its unit. Atlas pages are
            // set to nearest and need it in a filtered pass; sprites and other images get sampler
            // 0 and so keep their own settings. The choice depends on the texture alone, so it is
            // made where the texture changes.
            if (ui_filtered) {
                const bool atlas =
                    std::any_of(atlas_textures.begin(), atlas_textures.end(),
                                [&](const AtlasTexture& t) { return t.id == r.texture; });
                glBindSampler(0, atlas ? ui_filtered_sampler : 0);
            }
        }
        if (r.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.scissor->x, r.scissor->y, r.scissor->width, r.scissor->height);
            scissor = true;
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++stats.draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    // The sampler belongs to the texture unit, not to the texture or the program: left bound, it
    // would override the filtering of whatever is drawn from unit 0 next.
    if (ui_filtered) glBindSampler(0, 0);
    glBindVertexArray(empty_vao);
    ui_batch.clear();
}

void Renderer::Impl::make_atlas_textures() {
    const std::vector<TextAtlas::Page>& pages = text_atlas.pages();
    // Textures past the last page are deleted before the resize, which would otherwise drop their
    // ids and leak them.
    for (std::size_t i = pages.size(); i < atlas_textures.size(); ++i)
        glDeleteTextures(1, &atlas_textures[i].id);
    atlas_textures.resize(pages.size());
    std::vector<WhiteTexel> white;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TextAtlas::Page& p = pages[i];
        AtlasTexture& t = atlas_textures[i];
        // A page that kept its size keeps its texture here, and its changed rows wait for
        // upload_atlas. A new or resized one is made from the page's whole pixels.
        if (!t.id || t.width != p.width || t.height != p.height) {
            if (t.id) glDeleteTextures(1, &t.id);
            t = {make_texture(p.width, p.height, p.pixels.data(), false, false), p.width, p.height};
            // Screen passes draw each label texel for pixel (see begin_overlay):
            // the nearest texel is exactly the label's own, where a filtered
            // lookup at a big page's texel centres can round a channel a level
            // off the label's own texture.
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // The whole page has just been sent, so its rows are reported as uploaded and
            // upload_atlas need not send them again.
            text_atlas.uploaded(static_cast<int>(i));
        }
        // Listed for unchanged pages too: the batch gets the full list in page order, replacing
        // the one that may name deleted textures.
        white.push_back({t.id, text_atlas.white_uv(static_cast<int>(i))});
    }
    ui_batch.set_white_texels(std::move(white));
}

void Renderer::Impl::upload_atlas() {
    if (atlas_textures.size() != text_atlas.pages().size()) make_atlas_textures();
    const std::vector<TextAtlas::Page>& pages = text_atlas.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TextAtlas::Page& p = pages[i];
        // The changed rows run from dirty_y0 up to but not including dirty_y1, so equal bounds
        // mean that nothing changed.
        if (p.dirty_y1 <= p.dirty_y0) continue;
        glBindTexture(GL_TEXTURE_2D, atlas_textures[i].id);
        // Bytes per row, four to a pixel. Sending full rows keeps the source contiguous: for a
        // page 512 wide with dirty_y0 = 10, the data starts at 10 * 2048 = 20480 bytes.
        const std::size_t row = static_cast<std::size_t>(p.width) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirty_y0, p.width, p.dirty_y1 - p.dirty_y0, GL_RGBA,
                        GL_UNSIGNED_BYTE,
                        p.pixels.data() + static_cast<std::size_t>(p.dirty_y0) * row);
        text_atlas.uploaded(static_cast<int>(i));
    }
}

void Renderer::Impl::evict_text(std::uint64_t frame, std::uint64_t frames) {
    for (auto it = text_cache.begin(); it != text_cache.end();) {
        // The difference is unsigned, so `frame` must not be behind any last_used, or it wraps to
        // a huge age. With `frames` at 600, text last used in frame 100 survives frame 700 and
        // goes in frame 701.
        if (frame - it->second.last_used > frames) {
            // The atlas place is given up first, while the entry still holds its id; erase then
            // returns the next entry to look at.
            text_atlas.remove(it->second.image);
            it = text_cache.erase(it);
        } else {
            ++it;
        }
    }
    if (text_atlas.repack_if_worth()) make_atlas_textures();
}

std::size_t Renderer::text_atlas_pages() const {
    return impl_ ? impl_->text_atlas.pages().size() : 0;
}

// Loads a sprite at its first use and keeps the result by name, together with its size for
// sprite_size. A failure is kept as 0 as well, so a bad name is logged once and the disk is not
// tried again each frame. An empty name gives 0 and leaves no entry.
unsigned Renderer::sprite_texture(const std::string& name) {
    Impl& im = *impl_;
    if (name.empty()) return 0;
    const std::string key = "sprites/" + name;
    auto it = im.textures.find(key);
    if (it != im.textures.end()) return it->second;
    GLuint id = 0;
    std::string why;
    Vec2 size(0.0f);
    if (!plain_name(name)) {
        why = "must be a plain file name inside sprites/";
    } else {
        std::filesystem::path file = options_.assets_dir / "sprites" / name;
        // Any extension counts: "coin" becomes "coin.png", while "coin.v2" is looked up just as it
        // is.
        if (!file.has_extension()) file += ".png";
        PngImage img;
        if (load_png(file, img, why)) {
            size = Vec2(static_cast<float>(img.width), static_cast<float>(img.height));
            id = texture_of(img, false);
        }
    }
    if (!id) engine::log_line(fmt::format("renderer: sprite \"{}\" {}", name, why));
    im.textures.emplace(key, id);
    im.sprite_sizes.emplace(name, size);
    return id;
}

// Calls sprite_texture for its side effect, which fills sprite_sizes. An empty name has no entry
// and a failed load has a zero size; both give nullopt.
std::optional<Vec2> Renderer::sprite_size(std::string_view sprite) {
    sprite_texture(std::string(sprite));
    auto it = impl_->sprite_sizes.find(std::string(sprite));
    if (it == impl_->sprite_sizes.end() || it->second.x <= 0.0f) return std::nullopt;
    return it->second;
}

// Turns the UI's layout into draw commands, in layout order: elements on screen go into `screen`,
// those of a world-space canvas into a WorldCanvas of their own. Within an element the images come
// before the texts, so a label lies over its own background.
void Renderer::queue_ui(std::vector<OverlayCommand>& screen, std::vector<WorldCanvas>& world) {
    engine::UiSystem* ui = engine::UiSystem::of(engine_);
    if (!ui) return;
    // Set before layout(), which places the screen elements by it.
    ui->set_screen_size(width_, height_);
    // Layout only places elements (and keeps their Transforms in step with
    // their rects, as the UI's own frame step does); nothing else changes.
    const std::vector<engine::UiElement> elements = ui->layout();
    for (const engine::UiElement& e : elements) {
        if (!e.object) continue;
        if (e.world_space && e.depth == 0) {
            // Canvas units become the canvas object's local X and Y, measured
            // from its pivot.
            const Vec2 pivot = e.rect ? e.rect->pivot : Vec2(0.5f);
            // The pivot's place in canvas units. For a canvas from (0, 0) to (200, 100) with its
            // pivot in the middle it is (100, 50), and the translation below moves that point to
            // the object's local origin before the object's own transform applies.
            const Vec2 origin = e.rect ? e.screen.min + e.screen.size() * pivot : Vec2(0.0f);
            WorldCanvas w;
            w.to_world = e.object->transform().local_to_world() *
                         glm::translate(Mat4(1.0f), Vec3(-origin, 0.0f));
            world.push_back(std::move(w));
        }
        // World elements join the canvas added last, so this relies on layout() giving a canvas's
        // depth 0 element first and the rest of that canvas before the next one.
        std::vector<OverlayCommand>& out = e.world_space ? world.back().commands : screen;
        OverlayCommand base;
        base.rect = {e.screen.min, e.screen.max};
        // Clip rectangles end up as scissor boxes in window pixels, which a canvas seen in
        // perspective has no fixed rectangle for, so world commands go unclipped.
        base.clipped = e.clipped && !e.world_space;
        base.clip = {e.clip.min, e.clip.max};
        for (engine::Image* img : e.object->get_components<engine::Image>()) {
            if (!img->is_active_and_enabled()) continue;
            OverlayCommand c = base;
            c.kind = OverlayCommand::Quad;
            c.quad.color = img->color;
            c.quad.texture = img->sprite.name;
            // The element's own turn in the canvas plane (about its local z).
            const engine::Quat q = e.object->transform().local_rotation();
            // A turn by a about z has z = sin(a / 2) and w = cos(a / 2). For 90 degrees both are
            // 0.707, atan2 gives 45 degrees, and doubling restores the angle.
            c.quad.turn = 2.0f * std::atan2(q.z, q.w);
            if (img->type == engine::ImageType::Filled) {
                c.quad.fill = img->fill_method == engine::FillMethod::Horizontal ? Fill::Horizontal
                              : img->fill_method == engine::FillMethod::Vertical ? Fill::Vertical
                                                                                 : Fill::Radial360;
                c.quad.fill_amount = img->fill_amount;
                c.quad.fill_origin = img->fill_origin;
                c.quad.fill_clockwise = img->fill_clockwise;
            }
            // A control that is not interactable greys out its graphic.
            for (engine::Selectable* sel : e.object->get_components<engine::Selectable>()) {
                if (sel->interactable || !sel->is_active_and_enabled()) continue;
                // A control that names no target graphic greys every image on its object; one that
                // does greys that image alone.
                if (!sel->target_graphic || sel->target_graphic.get() == img)
                    c.quad.color *= Vec4(0.78f, 0.78f, 0.78f, 0.5f);
            }
            if (img->preserve_aspect && !img->sprite.empty()) {
                if (auto size = sprite_size(img->sprite.name)) {
                    const Vec2 box = e.screen.size();
                    // The smaller ratio makes the whole sprite fit: a 64 x 64 sprite in a 200 x
                    // 100 box is scaled by min(3.125, 1.5625) and shown as 100 x 100 in the
                    // middle. Without a known size the image fills its box.
                    const float s = std::min(box.x / size->x, box.y / size->y);
                    const Vec2 shown = *size * s;
                    const Vec2 mid = e.screen.center();
                    c.rect = {mid - shown * 0.5f, mid + shown * 0.5f};
                }
            }
            c.quad.color.a *= e.alpha;  // the CanvasGroups above it
            if (c.quad.color.a <= 0.0f) continue;
            if (!e.world_space) {
                // Links a minimap to the command that will show it. The index is the slot this
                // command is about to take, so this must come before the push_back, and the list
                // must keep its order until draw_minimaps has used it. The size is taken after the
                // aspect fit, and the first visible image of the view wins.
                for (Impl::MapJob& job : impl_->map_jobs) {
                    if (job.view == e.object && job.command == SIZE_MAX) {
                        job.command = out.size();
                        job.size = c.rect.max - c.rect.min;
                    }
                }
            }
            out.push_back(std::move(c));
        }
        for (engine::Text* text : e.object->get_components<engine::Text>()) {
            if (!text->is_active_and_enabled() || text->text.empty() ||
                text->color.a * e.alpha <= 0.0f)
                continue;
            OverlayCommand c = base;
            c.kind = OverlayCommand::Label;
            c.text = text->text;
            c.text_style.font = text->font.name;
            c.text_style.color = text->color;
            c.text_style.color.a *= e.alpha;
            c.text_style.align =
                static_cast<TextAlign>(std::clamp(static_cast<int>(text->alignment), 0, 8));
            // Font sizes are in canvas units and the scale takes them to pixels: size 18 at scale
            // 1.5 is drawn at 27. A scale of zero or less counts as 1.
            const float scale = e.scale.y > 0.0f ? e.scale.y : 1.0f;
            c.text_style.wrap = text->wrap;
            int size = text->font_size;
            if (text->best_fit) size = fitted_size(*text, e.screen.size(), scale);
            // At least 1, since draw_command drops labels of size 0 or less.
            c.text_style.size =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
            out.push_back(std::move(c));
        }
    }
}

// Opens each name and size once. A missing font is replaced by DejaVuSans and kept under the name
// that was asked for; if that fails too, the null is kept, so callers must check the result and no
// later call tries again. The pointers stay owned by the cache until ~Impl closes them.
TTF_Font* Renderer::font_at(const std::string& name, int size) {
    Impl& im = *impl_;
    if (!im.ttf_ready) return nullptr;
    const std::string key = fmt::format("{}|{}", name, size);
    if (auto it = im.fonts.find(key); it != im.fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    if (plain_name(name)) {
        const auto file = options_.assets_dir / "fonts" / (name + ".ttf");
        if (std::filesystem::exists(file)) font = TTF_OpenFont(file.string().c_str(), size);
    }
    if (!font) {
        if (name != "DejaVuSans")
            warn_once(
                "font:" + name,
                fmt::format("renderer: font \"{}\" is not in fonts/; using DejaVuSans", name));
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/TTF/DejaVuSans.ttf"}) {
            if ((font = TTF_OpenFont(path, size))) break;
        }
        if (!font) warn_once("font:none", "renderer: no DejaVuSans font found; text is off");
    }
    return im.fonts.emplace(key, font).first->second;
}

// Gives the best-fit size in canvas units, before scaling; queue_ui multiplies it by `scale`
// afterwards. Wrapped text is estimated and not measured.
int Renderer::fitted_size(const engine::Text& text, engine::Vec2 pixels, float scale) {
    if (text.wrap) return estimated_wrapped_size(text, pixels / scale);
    // One line: measured with the font at the pixel size it will draw at (small
    // sizes are hinted wider than their share), each size once per text and box.
    Impl& im = *impl_;
    const std::string font = text.font.name.empty() ? "DejaVuSans" : text.font.name;
    // Everything the fit depends on is in the key; an input left out would let one label take
    // another's size.
    const std::string key = fmt::format("{}|{}|{}|{}x{}|{}|{}", font, text.min_size, text.max_size,
                                        pixels.x, pixels.y, scale, text.text);
    if (auto it = im.fitted_sizes.find(key); it != im.fitted_sizes.end()) return it->second;
    const engine::TextMeasure measure = [&](std::string_view t, int size) {
        // The same clamp as in draw_command, so the measured font is the one drawn: size 14 at
        // scale 1.5 is measured at 21 pixels.
        const int drawn = std::clamp(static_cast<int>(std::lround(size * scale)), 1, 512);
        TTF_Font* f = font_at(font, drawn);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, std::string(t).c_str(), &w, &h) != 0) return engine::Vec2(0.0f);
        return engine::Vec2(static_cast<float>(w), static_cast<float>(h));
    };
    // Labels change their words now and then (a goal line, a count): a bound on
    // what is kept, not a cache of every text ever shown.
    if (im.fitted_sizes.size() > 512) im.fitted_sizes.clear();
    return im.fitted_sizes.emplace(key, engine::fitted_font_size(text, pixels, measure))
        .first->second;
}

// Adds one command to the pass begun by begin_overlay; pixels appear when flush_overlay runs. A
// label's image is rendered once per font, size, wrap width and text, kept in the atlas, and
// placed anew at each call.
void Renderer::draw_command(const OverlayCommand& c) {
    Impl& im = *impl_;
    if (im.atlas_textures.size() != im.text_atlas.pages().size()) im.make_atlas_textures();
    const PixelRect* clip = c.clipped ? &c.clip : nullptr;
    if (c.kind == OverlayCommand::Quad) {
        // A texture set directly, such as a minimap's, goes before the sprite name. When neither
        // gives a texture, the quad is drawn in its plain colour.
        const GLuint tex = c.quad.texture_id ? c.quad.texture_id : sprite_texture(c.quad.texture);
        if (tex)
            im.ui_batch.add(c.rect, c.quad, tex, clip);
        else
            im.ui_batch.add_plain(c.rect, c.quad, clip);
        return;
    }
    if (c.text.empty() || !im.ttf_ready || c.text_style.size <= 0) return;
    const int size = std::clamp(c.text_style.size, 1, 512);
    const std::string font_name = c.text_style.font.empty() ? "DejaVuSans" : c.text_style.font;
    const std::string font_key = fmt::format("{}|{}", font_name, size);
    TTF_Font* const font = font_at(font_name, size);
    if (!font) return;
    const PixelRect& box = c.rect;
    // Zero tells SDL_ttf to break at newlines alone, so a wrapping box narrower than a pixel is
    // raised to 1. The width is part of the cache key: resizing a wrapped label's box renders it
    // again, while an unwrapped one is reused.
    const int wrap = c.text_style.wrap ? std::max(1, static_cast<int>(box.max.x - box.min.x)) : 0;
    const std::string key = fmt::format("{}|{}|{}", font_key, wrap, c.text);
    auto tit = im.text_cache.find(key);
    if (tit == im.text_cache.end()) {
        // Rendered in white and tinted by the quad's colour, so that one image serves a label in
        // any colour, including the dark copy under a map label.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
            font, c.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
        if (!s) return;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return;
        // Rows bottom first, as GL textures are.
        const std::vector<std::uint8_t> px =
            flip_rows(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h,
                      static_cast<std::size_t>(rgba->pitch));
        TextEntry e;
        e.image = im.text_atlas.add(rgba->w, rgba->h, px.data());
        // The image may lie on a page that has no texture yet, and the quad below needs that
        // page's texture id.
        im.make_atlas_textures();
        e.width = rgba->w;
        e.height = rgba->h;
        // The bounds start inside out, low ends at the far edge and high ends at 0, so the first
        // inked pixel sets them all. The high ends are one past the last inked pixel.
        e.ink_x0 = rgba->w;
        e.ink_y0 = rgba->h;
        for (int y = 0; y < rgba->h; ++y) {
            for (int x = 0; x < rgba->w; ++x) {
                // A faint anti-aliased fringe is not yet ink a reader sees.
                if (px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) +
                        static_cast<std::size_t>(x)) *
                           4 +
                       3] < 64)
                    continue;
                e.ink_x0 = std::min(e.ink_x0, x);
                e.ink_y0 = std::min(e.ink_y0, y);
                e.ink_x1 = std::max(e.ink_x1, x + 1);
                e.ink_y1 = std::max(e.ink_y1, y + 1);
            }
        }
        // No pixel counted as ink, as in a label of spaces: the inverted bounds become an empty
        // box.
        if (e.ink_x1 <= e.ink_x0) e.ink_x0 = e.ink_y0 = e.ink_x1 = e.ink_y1 = 0;
        SDL_FreeSurface(rgba);
        tit = im.text_cache.emplace(key, e).first;
    }
    TextEntry& e = tit->second;
    // Marks the text as used in this frame, which is what keeps evict_text from dropping it.
    e.last_used = frame_;
    // The nine alignments run row by row from the upper left: 5 gives column 5 % 3 = 2, so right,
    // and row 5 / 3 = 1, so middle.
    const int a = static_cast<int>(c.text_style.align);
    const float col = static_cast<float>(a % 3) * 0.5f;  // 0 left, 0.5 centre, 1 right
    const float row = static_cast<float>(a / 3) * 0.5f;  // 0 upper, 0.5 middle, 1 lower
    const Vec2 size_px(static_cast<float>(e.width), static_cast<float>(e.height));
    Vec2 min;
    // The room left over is shared out by `col`: a 30 pixel text centred in a 100 pixel box starts
    // at 35. Text wider than its box makes the room negative and sticks out evenly on both sides
    // when centred.
    min.x = box.min.x + (box.max.x - box.min.x - size_px.x) * col;
    // y points up, so the upper row hangs from box.max.y and `row` moves it down: 20 pixels of
    // text in a box from 0 to 60 start at 40, 20 or 0.
    min.y = box.max.y - size_px.y - (box.max.y - box.min.y - size_px.y) * row;
    // Whole pixels keep the label's texels aligned with the output's; at half a pixel the nearest
    // lookup could drop or double a column.
    min = glm::floor(min);
    QuadStyle s;
    s.color = c.text_style.color;
    s.uv = im.text_atlas.uv(e.image);
    const auto page = static_cast<std::size_t>(im.text_atlas.place(e.image).page);
    im.ui_batch.add({min, min + size_px}, s, im.atlas_textures[page].id, clip);
    // Records where the label's ink landed, in the pass's units and not cut to the clip rectangle.
    // Labels without ink are left out.
    if (e.ink_x1 > e.ink_x0) {
        const Vec2 ink0 = min + Vec2(static_cast<float>(e.ink_x0), static_cast<float>(e.ink_y0));
        const Vec2 ink1 = min + Vec2(static_cast<float>(e.ink_x1), static_cast<float>(e.ink_y1));
        drawn_labels_.push_back({c.text, {ink0, ink1}});
    }
}

}  // namespace render
