/*
 * Holds the layout arithmetic, the state changes of the controls and the dispatch of authored
 * actions to component operations. A control first settles its own value and visuals, then runs
 * its authored actions through invoke_actions, then raises its signal for code listeners. The
 * actions find their operations by the names given in register_ui_components, so those strings
 * must match the authored data. The silent setters skip both kinds of notification and serve to
 * set up initial state.
 */
#include "engine/ui/ui.hpp"

#include "engine/ui/axis_button.hpp"
#include "engine/ui/button_navigator.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/key_shortcuts.hpp"
#include "engine/ui/touch_only.hpp"
#include "engine/ui/touch_turntable.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

// ---------------------------------------------------------------------------
// Canvas and layout

void Canvas::fields(Fields& f) {
    f("render_mode", render_mode);
    f("camera", camera);
    f("plane_distance", plane_distance);
    f("sort_order", sort_order);
    f("scale_mode", scale_mode);
    f("screen_match_mode", screen_match_mode);
    f("reference_resolution", reference_resolution);
    f("match_width_or_height", match_width_or_height);
    f("scale_factor", scale_factor);
}

float canvas_scale(const Canvas& canvas, Vec2 screen) {
    if (canvas.render_mode == RenderMode::WorldSpace) return 1.0f;
    // A factor of zero or less falls back to 1 rather than collapsing or mirroring the canvas.
    if (canvas.scale_mode == ScaleMode::ConstantPixelSize)
        return canvas.scale_factor > 0.0f ? canvas.scale_factor : 1.0f;
    const Vec2 ref = canvas.reference_resolution;
    // Guards the divisions and logarithms below against a zero or negative size, such as a window
    // with no area.
    if (ref.x <= 0.0f || ref.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float by_width = screen.x / ref.x;
    const float by_height = screen.y / ref.y;
    // Expand takes the smaller ratio, so the whole reference area fits on the screen; Shrink takes
    // the larger, so the reference area covers it.
    if (canvas.screen_match_mode == ScreenMatchMode::Expand) return std::min(by_width, by_height);
    if (canvas.screen_match_mode == ScreenMatchMode::Shrink) return std::max(by_width, by_height);
    const float m = std::clamp(canvas.match_width_or_height, 0.0f, 1.0f);
    const float log_w = std::log2(screen.x / ref.x);
    const float log_h = std::log2(screen.y / ref.y);
    // Blending in logarithms makes doubling and halving cancel: with ratios 2 and 0.5 and a match
    // of 0.5 the scale is 1, where a plain average would give 1.25. A match of 0 follows the
    // width, 1 the height.
    return std::exp2(log_w + (log_h - log_w) * m);
}

void RectTransform::fields(Fields& f) {
    f("anchor_min", anchor_min);
    f("anchor_max", anchor_max);
    f("pivot", pivot);
    f("size_delta", size_delta);
    f("anchored_position", anchored_position);
    f("anchored_z", anchored_z);
}

// Anchors are fractions of the parent, and size_delta is added to the span between them. In a
// parent from 0 to 100 with anchors 0 and 1, size_delta -20, pivot 0.5 and no offset, the size is
// 80 and the pivot point 50, giving 10 to 90. With the anchors together, size_delta is the whole
// size.
UiRect place_rect(const RectTransform& rect, const UiRect& parent) {
    const Vec2 psize = parent.size();
    const Vec2 a0 = parent.min + psize * rect.anchor_min;
    const Vec2 a1 = parent.min + psize * rect.anchor_max;
    const Vec2 size = (a1 - a0) + rect.size_delta;
    const Vec2 pivot_point = a0 + (a1 - a0) * rect.pivot + rect.anchored_position;
    UiRect r;
    r.min = pivot_point - size * rect.pivot;
    r.max = r.min + size;
    return r;
}

// ---------------------------------------------------------------------------
// Graphics

void Image::set_fill_amount(float amount) {
    fill_amount = std::clamp(amount, 0.0f, 1.0f);
}

// Every failure is logged and returns false before the rectangle is touched, so a failed call
// leaves the layout as it was.
bool Image::set_native_size() {
    const std::string where = "Image '" + game_object().path() + "'";
    auto* rect = get_component<RectTransform>();
    if (!rect) {
        log_line(where + ": set_native_size needs a RectTransform on the same object");
        return false;
    }
    if (sprite.empty()) {
        log_line(where + ": set_native_size with no sprite");
        return false;
    }
    UiSystem* ui = UiSystem::of(engine());
    std::optional<Vec2> size = ui ? ui->sprite_size(sprite.name) : std::nullopt;
    if (!size) {
        log_line(where + ": the size of sprite '" + sprite.name + "' is not known");
        return false;
    }
    // A native size is the sprite's size with the anchors together, so that the
    // element keeps that size whatever its parent's size.
    const Vec2 span_anchor = (rect->anchor_min + rect->anchor_max) * 0.5f;
    // The anchors meet at their midpoint; for a pivot of 0.5 this leaves the pivot point where it
    // was, and the element resizes around it.
    rect->anchor_min = span_anchor;
    rect->anchor_max = span_anchor;
    rect->size_delta = *size;
    return true;
}

void Image::fields(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("type", type);
    f("fill_method", fill_method);
    f("fill_amount", fill_amount);
    f("fill_origin", fill_origin);
    f("fill_clockwise", fill_clockwise);
    f("preserve_aspect", preserve_aspect);
    f("raycast_target", raycast_target);
}

void CanvasGroup::fields(Fields& f) {
    f("alpha", alpha);
    f("blocks_raycasts", blocks_raycasts);
}

void Text::fields(Fields& f) {
    f("text", text);
    f("font", font);
    f("font_size", font_size);
    f("color", color);
    f("alignment", alignment);
    f("wrap", wrap);
    f("best_fit", best_fit);
    f("min_size", min_size);
    f("max_size", max_size);
    f("raycast_target", raycast_target);
}

int fitted_font_size(const Text& label, Vec2 box, const TextMeasure& measure) {
    if (!label.best_fit || !measure) return label.font_size;
    // The limits may be given in either order, and the search never goes below size 1.
    int lo = std::max(1, std::min(label.min_size, label.max_size));
    int hi = std::max(label.min_size, label.max_size);
    auto fits = [&](int size) {
        const Vec2 s = measure(label.text, size);
        return s.x <= box.x && s.y <= box.y;
    };
    // When even the smallest size overflows the box it is still returned, so the caller gets a
    // usable size but not a guaranteed fit.
    if (!fits(lo)) return lo;
    // Text grows with its size: the largest fitting size by bisection.
    while (lo < hi) {
        // Rounding up keeps the loop moving: with lo 10 and hi 11, rounding down would pick 10
        // again and, if it fits, never end.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

// ---------------------------------------------------------------------------
// Bound actions

std::string_view UiAction::operation_name() const {
    // Cuts at the last dot, so "Button.click" gives "click". The result points into the operation
    // string and is valid only while that string is alive and unchanged.
    std::string_view op = operation;
    const auto dot = op.rfind('.');
    return dot == std::string_view::npos ? op : op.substr(dot + 1);
}

void UiAction::fields(Fields& f) {
    f("target", target);
    f("operation", operation);
    // The argument keys leave out the _arg ending of their members, so data must say "int", not
    // "int_arg".
    f("int", int_arg);
    f("bool", bool_arg);
    f("float", float_arg);
    f("string", string_arg);
    f("object", object_arg);
}

namespace {

std::string in_quotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace

// Finds the target, then the operation, then the argument, and calls it. Each step that fails logs
// its reason after the where text and returns false; true means the call was made and did not
// throw.
bool invoke_action(const ComponentRegistry& registry, const UiAction& action, const UiValue& value,
                   std::string_view where) {
    const std::string at(where);
    GameObject* target = action.target.get();
    if (!target) {
        log_line(
            at + ": " +
            (action.target.dangling() ? "the target object was destroyed" : "no target object") +
            " for " + in_quotes(action.operation));
        return false;
    }
    std::string_view op = action.operation;
    if (op.empty()) {
        log_line(at + ": no operation given");
        return false;
    }
    // Handled before the name is split, since otherwise "GameObject" would be looked up as a
    // component type.
    if (op == "GameObject.SetActive") {
        // Objects themselves take this one: showing and hiding panels needs no
        // component.
        const bool on =
            std::holds_alternative<bool>(value) ? std::get<bool>(value) : action.bool_arg;
        target->set_active(on);
        return true;
    }
    const auto dot = op.rfind('.');
    Component* component = nullptr;
    const Operation* operation = nullptr;
    // A qualified name is checked in order, type, operation, then component on the target, so the
    // log tells a misspelt name from a missing component.
    if (dot != std::string_view::npos) {
        const std::string_view type_name = op.substr(0, dot);
        const std::string_view op_name = op.substr(dot + 1);
        const ComponentType* type = registry.find(type_name);
        if (!type) {
            log_line(at + ": no component type " + in_quotes(type_name) + " is registered (for " +
                     in_quotes(op) + ")");
            return false;
        }
        operation = type->find_operation(op_name);
        if (!operation) {
            log_line(at + ": " + in_quotes(type_name) + " has no operation " + in_quotes(op_name));
            return false;
        }
        component = target->get_component(type_name);
        if (!component) {
            log_line(at + ": " + in_quotes(target->path()) + " has no " + in_quotes(type_name) +
                     " component (for " + in_quotes(op) + ")");
            return false;
        }
    } else {
        // An unqualified name goes to the first component in the object's order that has such an
        // operation. Where two types share a name, such as set_interactable, the order of
        // components decides, and a qualified name is needed to pick another.
        for (auto& c : target->components()) {
            if (c->type_name().empty()) continue;
            const ComponentType* type = registry.find(c->type_name());
            if (const Operation* o = type ? type->find_operation(op) : nullptr) {
                // Skip components already on their way out, as get_component does.
                if (target->get_component(c->type_name()) != c.get()) continue;
                component = c.get();
                operation = o;
                break;
            }
        }
        if (!component) {
            log_line(at + ": no component of " + in_quotes(target->path()) + " has an operation " +
                     in_quotes(op));
            return false;
        }
    }

    OpArg arg;
    // A value from the control replaces the authored argument only when the types match: a slider
    // at 0.7 passes 0.7 to a float operation in place of float_arg, but an int operation still
    // gets int_arg.
    switch (operation->arg) {
        case ArgKind::None:
            break;
        case ArgKind::Int:
            arg = action.int_arg;
            break;
        case ArgKind::Bool:
            arg = std::holds_alternative<bool>(value) ? std::get<bool>(value) : action.bool_arg;
            break;
        case ArgKind::Float:
            arg = std::holds_alternative<float>(value) ? std::get<float>(value) : action.float_arg;
            break;
        case ArgKind::String:
            arg = action.string_arg;
            break;
        case ArgKind::Object:
            arg = action.object_arg.get();
            break;
    }
    // A thrown std::exception is turned into a logged failure here, so the remaining actions of
    // the list still run.
    try {
        operation->call(*component, arg);
    } catch (const std::exception& e) {
        log_line(at + ": " + in_quotes(op) + " failed: " + e.what());
        return false;
    }
    return true;
}

int invoke_actions(const ComponentRegistry& registry, const std::vector<UiAction>& actions,
                   const UiValue& value, std::string_view where) {
    // A copy: an action may change the list it came from.
    const std::vector<UiAction> list = actions;
    // Counts the successes; a failed action does not stop the ones after it. The index in the
    // label, as in "on_click[2]", shows which entry a log line is about.
    int ran = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = std::string(where) + "[" + std::to_string(i) + "]";
        if (invoke_action(registry, list[i], value, at)) ++ran;
    }
    return ran;
}

// ---------------------------------------------------------------------------
// Controls

void Button::click() {
    // The button may be destroyed by an action only at the end of the frame, so
    // `this` stays valid throughout.
    invoke_actions(engine().registry(), on_click, UiValue{},
                   "Button '" + game_object().path() + "' on_click");
    // Code listeners run after the authored actions, whether or not those succeeded.
    clicked.raise();
}

void Button::fields(Fields& f) {
    f("interactable", interactable);
    f("target_graphic", target_graphic);
    f("on_click", on_click);
}

float Slider::clamp_value(float v) const {
    const float lo = std::min(min_value, max_value);
    const float hi = std::max(min_value, max_value);
    // NaN must be replaced before the clamp, because its comparisons are all false and std::clamp
    // would hand it straight back.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

// Clamps and redraws but tells nobody, for callers that mirror a value into the slider and must
// not set off its actions.
void Slider::set_value_without_notify(float v) {
    value = clamp_value(v);
    update_visuals();
}

void Slider::set_value(float v) {
    const float next = clamp_value(v);
    // The comparison uses the clamped value, so on a 0 to 1 slider already at 1, setting 1.4
    // notifies no one. The visuals are still refreshed, as the range or direction may have
    // changed.
    if (next == value) {
        update_visuals();
        return;
    }
    // Stored and drawn before the actions run, so an action that reads the slider sees the new
    // value.
    value = next;
    update_visuals();
    invoke_actions(engine().registry(), on_value_changed, UiValue{value},
                   "Slider '" + game_object().path() + "' on_value_changed");
    value_changed.raise(value);
}

float Slider::normalized_value() const {
    // Equal limits would divide by zero. Reversed limits still work, because both differences
    // change sign: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    if (max_value == min_value) return 0.0f;
    return std::clamp((value - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::update_visuals() {
    const float t = normalized_value();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // Only the anchors along the slider's direction are written; the other axis keeps its authored
    // layout.
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fill_rect.get()) {
        // The fill grows from the end where the slider starts. At t 0.25 it covers 0 to 0.25
        // normally and 0.75 to 1 when reversed, and the handle sits at the moving edge, 0.25 or
        // 0.75.
        if (reversed) {
            fill->anchor_min[axis] = 1.0f - t;
            fill->anchor_max[axis] = 1.0f;
        } else {
            fill->anchor_min[axis] = 0.0f;
            fill->anchor_max[axis] = t;
        }
    }
    if (RectTransform* handle = handle_rect.get()) {
        const float at = reversed ? 1.0f - t : t;
        handle->anchor_min[axis] = at;
        handle->anchor_max[axis] = at;
    }
}

void Slider::on_create() {
    // Reversed limits are reported but not swapped; clamp_value sorts them on each call.
    if (min_value > max_value) {
        log_line("Slider '" + game_object().path() + "': min_value " + std::to_string(min_value) +
                 " is above max_value " + std::to_string(max_value));
    }
    // Brings the authored value into range and lines up the visuals without firing
    // on_value_changed at creation.
    set_value_without_notify(value);
}

void Slider::fields(Fields& f) {
    f("interactable", interactable);
    f("target_graphic", target_graphic);
    f("min_value", min_value);
    f("max_value", max_value);
    f("value", value);
    f("whole_numbers", whole_numbers);
    f("direction", direction);
    f("fill_rect", fill_rect);
    f("handle_rect", handle_rect);
    f("on_value_changed", on_value_changed);
}

void Toggle::set_is_on_without_notify(bool on) {
    is_on = on;
    // The graphic is optional. Its whole object is switched on and off, so its children go with
    // it.
    if (GameObject* g = graphic.get()) g->set_active(on);
}

void Toggle::set_is_on(bool on) {
    // An unchanged state notifies no one but still puts the graphic in step, in case something
    // else switched it.
    if (on == is_on) {
        set_is_on_without_notify(on);
        return;
    }
    set_is_on_without_notify(on);
    invoke_actions(engine().registry(), on_value_changed, UiValue{on},
                   "Toggle '" + game_object().path() + "' on_value_changed");
    value_changed.raise(on);
}

// Matches the graphic to the authored state without running the actions.
void Toggle::on_create() {
    set_is_on_without_notify(is_on);
}

void Toggle::fields(Fields& f) {
    f("interactable", interactable);
    f("target_graphic", target_graphic);
    f("is_on", is_on);
    f("graphic", graphic);
    f("on_value_changed", on_value_changed);
}

void ScrollView::set_horizontal_normalized_position(float v) {
    // NaN becomes 0, since clamping would let it through. Unlike Slider and Toggle, the signal is
    // raised even when the position stays the same, so a listener that sets the position back
    // unconditionally would recurse.
    horizontal_normalized_position = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    value_changed.raise({horizontal_normalized_position, vertical_normalized_position});
}

void ScrollView::set_vertical_normalized_position(float v) {
    vertical_normalized_position = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    value_changed.raise({horizontal_normalized_position, vertical_normalized_position});
}

void ScrollView::fields(Fields& f) {
    f("content", content);
    f("viewport", viewport);
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("horizontal_normalized_position", horizontal_normalized_position);
    f("vertical_normalized_position", vertical_normalized_position);
    f("elasticity", elasticity);
}

// ---------------------------------------------------------------------------

void register_ui_components(ComponentRegistry& registry) {
    // These strings are what invoke_action looks up: the part before the dot is a name given to
    // add, the part after it one given to op. Renaming either breaks authored actions that use it.
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image")
        .op("set_fill_amount", &Image::set_fill_amount)
        .op("set_alpha", &Image::set_alpha);
    registry.add<Text>("Text").op("set_text", &Text::set_text).op("set_alpha", &Text::set_alpha);
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<Button>("Button")
        .op("click", &Button::click)
        .op("set_interactable", &Selectable::set_interactable);
    registry.add<Slider>("Slider")
        .op("set_value", &Slider::set_value)
        .op("set_interactable", &Selectable::set_interactable);
    registry.add<Toggle>("Toggle")
        .op("set_is_on", &Toggle::set_is_on)
        .op("set_interactable", &Selectable::set_interactable);
    registry.add<ScrollView>("ScrollView")
        .op("set_horizontal_normalized_position", &ScrollView::set_horizontal_normalized_position)
        .op("set_vertical_normalized_position", &ScrollView::set_vertical_normalized_position);
    // The components from here on register no operations, so an action that names one of them is
    // logged and fails.
    registry.add<KeyShortcuts>("KeyShortcuts");
    registry.add<AxisButton>("AxisButton");
    registry.add<Joystick>("Joystick");
    registry.add<TouchTurntable>("TouchTurntable");
    registry.add<TouchOnly>("TouchOnly");
    registry.add<ButtonNavigator>("ButtonNavigator");
}

}  // namespace engine
