#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"

namespace engine {

namespace {

// The UiSystem of each live engine. Lookups are rare (set_native_size, tools),
// and an engine has at most one UI.
std::vector<std::pair<const Engine*, UiSystem*>>& systems_by_engine() {
    static std::vector<std::pair<const Engine*, UiSystem*>> list;
    return list;
}

UiRect to_screen(const UiRect& local, Vec2 offset, Vec2 scale) {
    const Vec2 a = offset + scale * local.min;
    const Vec2 b = offset + scale * local.max;
    return {glm::min(a, b), glm::max(a, b)};
}

UiRect intersect(const UiRect& a, const UiRect& b) {
    UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    r.max = glm::max(r.max, r.min);
    return r;
}

// Only what is drawn takes presses: an enabled Image or Text that is a raycast
// target. A button whose image is switched off cannot be pressed.
bool takes_raycasts(const GameObject& o) {
    for (auto* img : o.get_components<Image>()) {
        if (img->enabled() && img->raycast_target) return true;
    }
    for (auto* text : o.get_components<Text>()) {
        if (text->enabled() && text->raycast_target) return true;
    }
    return false;
}

// True when `object` is the visible area of an enabled scroll view, whose
// contents are then clipped to it. `own` and `above` are the scroll views on the
// object and on its parent (a viewport is usually a child of its scroll view),
// in component order.
bool is_viewport(const RectTransform* rect, std::span<ScrollView* const> own,
                 std::span<ScrollView* const> above) {
    if (!own.empty() && own.front()->enabled() && !own.front()->viewport) return true;
    if (!rect) return false;
    for (const std::span<ScrollView* const> views : {own, above}) {
        for (const ScrollView* view : views) {
            if (view->enabled() && view->viewport.get() == rect) return true;
        }
    }
    return false;
}

}  // namespace

UiSystem::UiSystem(Engine& engine, Input* input) : engine_(engine), input_(input) {
    engine_.add_system(*this);
    systems_by_engine().emplace_back(&engine_, this);
}

UiSystem::~UiSystem() {
    auto& list = systems_by_engine();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const auto& entry) { return entry.second == this; }),
               list.end());
    engine_.remove_system(*this);
}

UiSystem* UiSystem::of(const Engine& engine) {
    for (auto& [e, ui] : systems_by_engine()) {
        if (e == &engine) return ui;
    }
    return nullptr;
}

void UiSystem::set_screen_size(int width, int height) {
    screen_ = Vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
}

std::optional<Vec2> UiSystem::sprite_size(std::string_view sprite) const {
    if (!sprite_sizes_) return std::nullopt;
    return sprite_sizes_(sprite);
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// An enabled canvas with no enabled canvas on an object above it (the first
// canvas of each object counts, as the layout reads it).
bool outermost(const Canvas& canvas) {
    const GameObject& object = canvas.game_object();
    if (!canvas.enabled() || object.get_component<Canvas>() != &canvas) return false;
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        if (const auto* above = o->get_component<Canvas>(); above && above->enabled()) return false;
    }
    return true;
}

}  // namespace

void UiSystem::visit(GameObject& object, Canvas& canvas, const Frame& parent, int depth, bool world,
                     bool take_moves, std::vector<UiElement>& out) {
    if (!object.active_self()) return;
    Frame f = parent;
    RectTransform* rect = object.get_component<RectTransform>();
    Vec2 local_position{0.0f};
    if (rect) {
        const Vec2 a0 = parent.local.min + parent.local.size() * rect->anchor_min;
        const Vec2 a1 = parent.local.min + parent.local.size() * rect->anchor_max;
        const Vec2 reference = a0 + (a1 - a0) * rect->pivot;
        if (take_moves) {
            // The Transform was moved from outside (a tween of the world position,
            // a copy placed at a point, a re-parent keeping the world position):
            // its position decides where the element goes.
            const Vec3 lp = object.transform().local_position();
            const bool moved =
                rect->synced_ ? lp != rect->synced_local_ : (lp.x != 0.0f || lp.y != 0.0f);
            if (moved) {
                rect->anchored_position = parent.origin + Vec2(lp) - reference;
                rect->anchored_z = lp.z;
            }
        }
        f.local = place_rect(*rect, parent.local);
        const Vec2 s = Vec2(object.transform().local_scale());
        const Vec2 pivot_point = f.local.min + f.local.size() * rect->pivot;
        // Local scale about the pivot: parent = pivot + s * (local - pivot).
        f.offset = parent.offset + parent.scale * (pivot_point * (Vec2(1.0f) - s));
        f.scale = parent.scale * s;
        f.origin = pivot_point;
        local_position = pivot_point - parent.origin;
    }
    object.for_each_component<CanvasGroup>([&f](const CanvasGroup& group) {
        if (!group.enabled()) return;
        f.alpha *= std::clamp(group.alpha, 0.0f, 1.0f);
        f.raycasts = f.raycasts && group.blocks_raycasts;
    });
    list_scroll_views(object, f);
    UiElement e;
    e.object = &object;
    e.canvas = &canvas;
    e.rect = rect;
    e.screen = to_screen(f.local, f.offset, f.scale);
    e.offset = f.offset;
    e.scale = f.scale;
    e.local_position = local_position;
    e.depth = depth;
    e.world_space = world;
    e.clip = f.clip;
    e.clipped = f.clipped;
    e.alpha = f.alpha;
    e.raycasts = f.raycasts;
    out.push_back(e);
    // Spans taken after the push above: it can move the list.
    if (is_viewport(rect, views_of(f), views_of(parent))) {
        f.clip = f.clipped ? intersect(f.clip, e.screen) : e.screen;
        f.clipped = true;
    }
    for (auto& child : object.children())
        visit(*child, canvas, f, depth + 1, world, take_moves, out);
}

void UiSystem::list_scroll_views(const GameObject& object, Frame& f) {
    f.views_begin = scroll_views_.size();
    object.for_each_component<ScrollView>(
        [this](ScrollView& view) { scroll_views_.push_back(&view); });
    f.views_end = scroll_views_.size();
}

std::span<ScrollView* const> UiSystem::views_of(const Frame& f) const {
    return {scroll_views_.data() + f.views_begin, f.views_end - f.views_begin};
}

void UiSystem::lay_out(std::vector<UiElement>& out, bool take_moves) {
    out.clear();
    scroll_views_.clear();
    if (!canvases_stamp_.current(engine_.structure_revision())) {
        // From the engine's kept lookup: a canvas switched on or off moves
        // the revision but leaves the canvases where they were.
        canvases_.clear();
        for (Canvas* canvas : engine_.find_objects_of_type<Canvas>()) {
            if (outermost(*canvas)) canvases_.push_back(canvas);
        }
        canvases_stamp_.mark(engine_.structure_revision());
    }
    // Sorted each time (the sort order is a plain field), into kept storage;
    // a list already in order, as nearly always, is left as a stable sort
    // would leave it.
    sorted_canvases_.assign(canvases_.begin(), canvases_.end());
    const auto by_order = [](const Canvas* a, const Canvas* b) {
        return a->sort_order < b->sort_order;
    };
    if (!std::is_sorted(sorted_canvases_.begin(), sorted_canvases_.end(), by_order))
        std::stable_sort(sorted_canvases_.begin(), sorted_canvases_.end(), by_order);

    for (Canvas* canvas : sorted_canvases_) {
        GameObject& object = canvas->game_object();
        const bool world = canvas->render_mode == RenderMode::WorldSpace;
        const float scale = canvas_scale(*canvas, screen_);
        RectTransform* rect = object.get_component<RectTransform>();
        Frame f;
        f.offset = Vec2(0.0f);
        f.scale = Vec2(scale);
        f.clipped = false;
        if (world) {
            // A world canvas is as large as its own rect, with its pivot at the origin.
            f.local = rect ? place_rect(*rect, UiRect{}) : UiRect{};
            f.origin = rect ? f.local.min + f.local.size() * rect->pivot : Vec2(0.0f);
        } else {
            // A screen canvas always covers the screen.
            f.local = UiRect{Vec2(0.0f), screen_ / scale};
            f.origin = f.local.center();
        }
        list_scroll_views(object, f);
        UiElement e;
        e.object = &object;
        e.canvas = canvas;
        e.rect = rect;
        e.screen = to_screen(f.local, f.offset, f.scale);
        e.offset = f.offset;
        e.scale = f.scale;
        e.depth = 0;
        e.world_space = world;
        out.push_back(e);
        for (auto& child : object.children())
            visit(*child, *canvas, f, 1, world, take_moves, out);
    }
}

void UiSystem::place_screen_canvas(Canvas& canvas, float scale) {
    Transform& t = canvas.transform();
    // Overlay: the origin at the centre pixel and one canvas unit as large as
    // the canvas scale, so that the world position of each element is its pivot
    // in pixels.
    Vec3 centre(screen_ * 0.5f, 0.0f);
    Quat rotation = identity_rotation();
    float unit = scale;
    // With a camera: the canvas fills the camera's view at plane_distance in
    // front of it, so world positions are real points in the world (what the
    // camera's screen-to-world conversion gives for that distance).
    GameObject* eye =
        canvas.render_mode == RenderMode::ScreenCamera ? canvas.camera.get() : nullptr;
    if (Camera* camera = eye ? eye->get_component<Camera>() : nullptr) {
        const Transform& ct = camera->transform();
        const float d = canvas.plane_distance;
        const float half = glm::radians(std::clamp(camera->field_of_view, 1.0f, 179.0f)) * 0.5f;
        const float metres_per_pixel = 2.0f * d * std::tan(half) / screen_.y;
        rotation = ct.rotation();
        centre = ct.position() + rotation * (kForward * d);
        unit = scale * metres_per_pixel;
    }
    if (t.position() != centre) t.set_position(centre);
    if (t.rotation() != rotation) t.set_rotation(rotation);
    const Vec3 ps = t.parent() ? t.parent()->lossy_scale() : Vec3(1.0f);
    if (ps.x != 0.0f && ps.y != 0.0f && ps.z != 0.0f) {
        const Vec3 want = Vec3(unit) / ps;
        if (t.local_scale() != want) t.set_local_scale(want);
    }
}

void UiSystem::write_transforms(const std::vector<UiElement>& elements) {
    for (const UiElement& e : elements) {
        Transform& t = e.object->transform();
        if (e.depth == 0) {
            if (!e.world_space) place_screen_canvas(*e.canvas, e.scale.x);
            continue;
        }
        if (!e.rect) continue;
        const Vec3 lp(e.local_position, e.rect->anchored_z);
        if (t.local_position() != lp) t.set_local_position(lp);
        e.rect->synced_local_ = t.local_position();
        e.rect->synced_ = true;
    }
}

const UiElement* UiSystem::find_element(const std::vector<UiElement>& elements,
                                        const GameObject* object) const {
    if (!object) return nullptr;
    for (const auto& e : elements) {
        if (e.object == object) return &e;
    }
    return nullptr;
}

bool UiSystem::apply_scroll(ScrollView& view, const std::vector<UiElement>& elements) {
    RectTransform* content = view.content.get();
    if (!content) return false;
    const GameObject* port_object =
        view.viewport ? &view.viewport->game_object() : &view.game_object();
    const UiElement* port = find_element(elements, port_object);
    const UiElement* body = find_element(elements, &content->game_object());
    if (!port || !body) return false;
    const Vec2 s = Vec2(content->transform().local_scale());
    bool changed = false;
    const bool axes[2] = {view.horizontal, view.vertical};
    const float pos[2] = {view.horizontal_normalized_position, view.vertical_normalized_position};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis] || s[axis] == 0.0f || body->scale[axis] == 0.0f) continue;
        const float hidden = body->screen.size()[axis] - port->screen.size()[axis];
        const float want_min = port->screen.min[axis] - pos[axis] * hidden;
        const float move = want_min - body->screen.min[axis];
        if (std::abs(move) < 1e-3f) continue;
        // anchored_position is in the parent's units: the content's frame scale
        // without the content's own scale.
        const float parent_scale = body->scale[axis] / s[axis];
        content->anchored_position[axis] += move / parent_scale;
        changed = true;
    }
    return changed;
}

std::vector<UiElement> UiSystem::layout() {
    std::vector<UiElement> elements;
    layout_into(elements);
    return elements;
}

void UiSystem::layout_into(std::vector<UiElement>& elements) {
    lay_out(elements, true);
    bool moved = false;
    // In draw order, as the elements that hold them.
    for (ScrollView* view : scroll_views_) {
        if (view->enabled() && apply_scroll(*view, elements)) moved = true;
    }
    if (moved) lay_out(elements, false);
    write_transforms(elements);
}

std::optional<UiElement> UiSystem::frame_element(const GameObject& object) {
    const std::int64_t frame = engine_.time().frame;
    if (frame_layout_frame_ != frame || frame_layout_screen_ != screen_) {
        layout_into(frame_layout_);
        frame_layout_frame_ = frame;
        frame_layout_screen_ = screen_;
    }
    if (const UiElement* e = find_element(frame_layout_, &object)) return *e;
    // Not laid out when the frame's layout was made (made or shown since).
    layout_into(frame_layout_);
    if (const UiElement* e = find_element(frame_layout_, &object)) return *e;
    return std::nullopt;
}

std::optional<UiRect> UiSystem::screen_rect(const GameObject& object) {
    const auto elements = layout();
    if (const UiElement* e = find_element(elements, &object)) return e->screen;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Hit testing

UiHit UiSystem::hit_in(const std::vector<UiElement>& elements, Vec2 point) const {
    UiHit hit;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const UiElement& e = *it;
        if (e.world_space || !e.screen.contains(point)) continue;
        if (e.clipped && !e.clip.contains(point)) continue;
        if (!e.raycasts || !takes_raycasts(*e.object)) continue;
        hit.object = e.object;
        const GameObject* canvas_object = &e.canvas->game_object();
        for (GameObject* o = e.object; o; o = o->parent()) {
            if (!hit.control) {
                for (auto* s : o->get_components<Selectable>()) {
                    if (s->enabled()) {
                        hit.control = s;
                        break;
                    }
                }
            }
            if (!hit.scroll) {
                for (auto* s : o->get_components<ScrollView>()) {
                    if (s->enabled()) {
                        hit.scroll = s;
                        break;
                    }
                }
            }
            if (o == canvas_object) break;
        }
        return hit;
    }
    return hit;
}

UiHit UiSystem::hit_test(Vec2 point) {
    return hit_in(layout(), point);
}

Selectable* UiSystem::control_at(Vec2 point) {
    UiHit hit = hit_test(point);
    return hit.control && hit.control->is_interactable() ? hit.control : nullptr;
}

// ---------------------------------------------------------------------------
// Presses

void UiSystem::note(std::string_view op, const GameObject& object, nlohmann::json extra) {
    nlohmann::json rec = {{"op", op}, {"object", object.path()}};
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            rec[it.key()] = it.value();
    }
    engine_.events().emit("ui", std::move(rec));
}

bool UiSystem::press(Button& button) {
    if (!button.is_interactable()) {
        log_line("Button '" + button.game_object().path() +
                 "' is not interactable; the press does nothing");
        return false;
    }
    note("click", button.game_object());
    button.click();
    return true;
}

bool UiSystem::press(Toggle& toggle) {
    if (!toggle.is_interactable()) {
        log_line("Toggle '" + toggle.game_object().path() +
                 "' is not interactable; the press does nothing");
        return false;
    }
    note("toggle", toggle.game_object(), {{"is_on", !toggle.is_on}});
    toggle.toggle();
    return true;
}

void UiSystem::slide_to(Slider& slider, Vec2 point, const std::vector<UiElement>& elements) {
    const UiElement* e = find_element(elements, &slider.game_object());
    if (!e) return;
    const bool vertical = slider.direction == SliderDirection::BottomToTop ||
                          slider.direction == SliderDirection::TopToBottom;
    const bool reversed = slider.direction == SliderDirection::RightToLeft ||
                          slider.direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float length = e->screen.size()[axis];
    if (length <= 0.0f) return;
    float t = std::clamp((point[axis] - e->screen.min[axis]) / length, 0.0f, 1.0f);
    if (reversed) t = 1.0f - t;
    const float before = slider.value;
    slider.set_normalized_value(t);
    if (slider.value != before) note("slide", slider.game_object(), {{"value", slider.value}});
}

bool UiSystem::tap(Vec2 point) {
    const auto elements = layout();
    UiHit hit = hit_in(elements, point);
    Selectable* control = hit.control;
    if (!control || !control->is_interactable()) return false;
    if (auto* button = dynamic_cast<Button*>(control)) return press(*button);
    if (auto* toggle = dynamic_cast<Toggle*>(control)) return press(*toggle);
    if (auto* slider = dynamic_cast<Slider*>(control)) {
        slide_to(*slider, point, elements);
        return true;
    }
    return false;
}

std::vector<Button*> UiSystem::find_buttons_bound_to(const Engine& engine,
                                                     std::string_view operation) {
    const auto dot = operation.rfind('.');
    const std::string_view want_type =
        dot == std::string_view::npos ? std::string_view{} : operation.substr(0, dot);
    const std::string_view want_op =
        dot == std::string_view::npos ? operation : operation.substr(dot + 1);
    std::vector<Button*> out;
    if (want_op.empty()) return out;
    for (Button* b : engine.find_objects_of_type<Button>()) {
        if (!b->is_interactable()) continue;
        for (const UiAction& a : b->on_click) {
            if (a.operation_name() != want_op) continue;
            std::string_view op = a.operation;
            const auto adot = op.rfind('.');
            // Both name a type: they must agree. Either bare: the name decides.
            if (!want_type.empty() && adot != std::string_view::npos &&
                op.substr(0, adot) != want_type)
                continue;
            out.push_back(b);
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Input

void UiSystem::scroll_by(ScrollView& view, Vec2 delta, const std::vector<UiElement>& elements) {
    RectTransform* content = view.content.get();
    if (!content) return;
    const GameObject* port_object =
        view.viewport ? &view.viewport->game_object() : &view.game_object();
    const UiElement* port = find_element(elements, port_object);
    const UiElement* body = find_element(elements, &content->game_object());
    if (!port || !body) return;
    float* pos[2] = {&view.horizontal_normalized_position, &view.vertical_normalized_position};
    const bool axes[2] = {view.horizontal, view.vertical};
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = body->screen.size()[axis] - port->screen.size()[axis];
        if (!axes[axis] || hidden <= 0.0f) continue;
        const float slack = std::max(view.elasticity, 0.0f) * port->screen.size()[axis] / hidden;
        *pos[axis] = std::clamp(*pos[axis] - delta[axis] / hidden, -slack, 1.0f + slack);
        changed = true;
    }
    if (changed) {
        view.value_changed.raise(
            {view.horizontal_normalized_position, view.vertical_normalized_position});
    }
}

void UiSystem::touch(const Touch& t) {
    switch (t.phase) {
        case TouchPhase::Began: {
            const auto elements = layout();
            UiHit hit = hit_in(elements, t.position);
            Gesture g;
            g.start = t.position;
            if (hit.control && hit.control->is_interactable()) {
                g.pressed.reset(hit.control);
                if (auto* slider = dynamic_cast<Slider*>(hit.control))
                    slide_to(*slider, t.position, elements);
            }
            g.scroll.reset(hit.scroll);
            gestures_[t.finger] = std::move(g);
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            auto it = gestures_.find(t.finger);
            if (it == gestures_.end()) break;
            Gesture& g = it->second;
            if (auto* slider = dynamic_cast<Slider*>(g.pressed.get())) {
                if (slider->is_interactable()) slide_to(*slider, t.position, layout());
                break;
            }
            ScrollView* view = g.scroll.get();
            if (!view || !view->is_active_and_enabled()) break;
            if (!g.scrolling && glm::length(t.position - g.start) >= drag_threshold) {
                g.scrolling = true;
                g.pressed.reset();  // a drag is not a press
            }
            if (g.scrolling && t.delta != Vec2(0.0f)) scroll_by(*view, t.delta, layout());
            break;
        }
        case TouchPhase::Ended: {
            auto it = gestures_.find(t.finger);
            if (it == gestures_.end()) break;
            Gesture g = std::move(it->second);
            gestures_.erase(it);
            Selectable* pressed = g.pressed.get();
            if (!pressed || g.scrolling || dynamic_cast<Slider*>(pressed)) break;
            // A press counts when the finger lifts over the control it went down on.
            UiHit hit = hit_test(t.position);
            if (hit.control != pressed) break;
            if (auto* button = dynamic_cast<Button*>(pressed)) {
                press(*button);
            } else if (auto* toggle = dynamic_cast<Toggle*>(pressed)) {
                press(*toggle);
            }
            break;
        }
        case TouchPhase::Canceled:
            gestures_.erase(t.finger);
            break;
    }
}

void UiSystem::input() {
    if (!input_) return;
    // Copied: a press may run code that feeds input.
    const std::vector<Touch> touches = input_->touches();
    bool began = false;
    for (const Touch& t : touches) {
        began = began || t.phase == TouchPhase::Began;
        touch(t);
    }
    // Backends report a press both as a pointer press and as a touch that
    // begins; the touch then clicks when it ends. Only a pointer press with no
    // touch beginning alongside it is a tap of its own.
    if (input_->pointer_pressed() && !began) tap(input_->pointer());
}

void UiSystem::animate() {
    // Transforms follow the layout every frame, so game code reading an element's
    // world position sees where it is drawn. The layout also finds the scroll
    // views (UI elements like any other) without a walk over every object.
    // Into storage kept from frame to frame: the layout is made every frame.
    layout_into(animate_layout_);
    // Elastic scroll views pulled past an end spring back, on real time so they
    // settle while the game is paused; the layout is made again after a move.
    const float dt = engine_.time().unscaled_delta;
    bool moved = false;
    for (ScrollView* view : scroll_views_) {
        if (view->elasticity <= 0.0f || !view->enabled()) continue;
        bool held = false;
        for (auto& [finger, g] : gestures_) {
            if (g.scroll.get() == view && g.scrolling) held = true;
        }
        if (held) continue;
        float* pos[2] = {&view->horizontal_normalized_position,
                         &view->vertical_normalized_position};
        for (float* p : pos) {
            const float end = std::clamp(*p, 0.0f, 1.0f);
            if (*p == end) continue;
            *p = end + (*p - end) * std::exp(-12.0f * dt);
            if (std::abs(*p - end) < 1e-3f) *p = end;
            moved = true;
        }
    }
    if (moved) layout_into(animate_layout_);
}

}  // namespace engine
