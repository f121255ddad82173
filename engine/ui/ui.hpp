#pragma once
// User-interface components: canvases, rect transforms, images, text labels and
// the controls (button, slider, toggle, scroll view).
//
// Coordinates: screen pixels with the origin at the bottom left (the same as
// engine::Touch). A canvas lays its elements out in canvas units, which are
// screen pixels divided by the canvas scale (see canvas_scale()).
//
// Bound actions. Buttons, sliders and toggles call operations that components
// registered with the ComponentRegistry. In a scene file each action is one
// object of an array:
//
//   "on_click": [
//     { "target": "Canvas/LevelController", "operation": "Menus_Script_Handler.PlayLevel",
//       "int": 2 },
//     { "target": "Sound", "operation": "SoundManager.buttonClickSound" },
//     { "target": "Canvas/Menu", "operation": "Menus_Script_Handler.Cancel",
//       "object": "Canvas/ExitDialog" }
//   ]
//
//   target     object reference (a path, as every reference in a scene file)
//   operation  "Type.Operation"; a bare "Operation" picks the first component of
//              the target whose registered type has that operation
//   int | bool | float | string | object
//              the fixed argument, under the key of the operation's argument
//              type; keys for other types are ignored, a missing one is 0, false,
//              "" or no object
//
// A slider's "on_value_changed" actions whose operation takes a float receive
// the slider's new value instead of "float"; a toggle's actions whose operation
// takes a bool receive the new state instead of "bool".
//
// "GameObject.SetActive" with "bool" shows or hides the target object itself.
//
// Enumerations are written as integers in scene files (the numbers below).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/math/math.hpp"

namespace engine {

class GameObject;
class RectTransform;
class Image;

// An axis-aligned rectangle, min at the bottom left.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Half-open on the far edges, so two rects that share an edge never both
    // contain a point on it.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

// ---------------------------------------------------------------------------
// Canvas

enum class RenderMode { ScreenOverlay = 0, ScreenCamera = 1, WorldSpace = 2 };
enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
// How a ScaleWithScreenSize canvas fits a screen of another shape: blend the
// width and height ratios by `match_width_or_height`; Expand: the whole
// reference rectangle always fits (a wider or taller screen adds canvas room
// on that side); Shrink: the screen always lies within the reference.
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

// The root of a tree of UI elements. Canvases draw in ascending sort order; at
// equal sort order, in scene order.
class Canvas final : public Component {
public:
    RenderMode render_mode = RenderMode::ScreenOverlay;
    // ScreenCamera: the object with the Camera that shows the canvas, and the
    // distance of the canvas plane in front of it (metres). The canvas is drawn
    // and pressed like an overlay; its Transform is placed on that plane so its
    // elements' world positions are points in the world. Without a camera it
    // behaves as an overlay throughout.
    Ref<GameObject> camera;
    float plane_distance = 100.0f;
    int sort_order = 0;
    ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
    Vec2 reference_resolution{1280.0f, 720.0f};
    // 0: scale by the width ratio, 1: by the height ratio, between: a blend of
    // the two (geometric, so 0.5 on a screen twice as wide keeps the area ratio).
    float match_width_or_height = 0.5f;
    float scale_factor = 1.0f;  // ConstantPixelSize

    void fields(Fields& f) override;
};

// Screen pixels per canvas unit for a screen of `screen` pixels.
float canvas_scale(const Canvas& canvas, Vec2 screen);

// ---------------------------------------------------------------------------
// RectTransform

// Placement of a UI element inside its parent's rectangle. The anchors are
// fractions of the parent's rectangle; the element's pivot sits at the anchor
// reference point plus anchored_position; size_delta is what the element is
// larger than the anchor span. The element's local scale (its Transform's)
// scales it and everything below it about its pivot. Rotation is not applied
// to layout or hit testing.
//
// The UiSystem keeps the object's Transform in step: after each layout the
// Transform's local position is the pivot relative to the parent's pivot (z is
// anchored_z). Moving the Transform instead (setting its world position,
// re-parenting with the world position kept, a copy made at a point) moves the
// anchored position to match at the next layout. Before its first layout an
// element whose Transform has a non-zero local x or y is placed by it.
class RectTransform final : public Component {
public:
    Vec2 anchor_min{0.5f};
    Vec2 anchor_max{0.5f};
    Vec2 pivot{0.5f};
    Vec2 size_delta{100.0f, 100.0f};
    Vec2 anchored_position{0.0f};  // canvas units
    float anchored_z = 0.0f;       // carried along for 3D tweens; no effect on layout

    Vec3 anchored_position_3d() const { return {anchored_position, anchored_z}; }
    void set_anchored_position_3d(Vec3 p) {
        anchored_position = Vec2(p);
        anchored_z = p.z;
    }

    void fields(Fields& f) override;

private:
    friend class UiSystem;
    // The Transform's local position as the UiSystem last wrote it; a different
    // value means the Transform was moved from outside.
    Vec3 synced_local_{0.0f};
    bool synced_ = false;
};

// The rectangle of an element with `rect` placed in `parent` (both in the
// parent's local frame, canvas units).
UiRect place_rect(const RectTransform& rect, const UiRect& parent);

// ---------------------------------------------------------------------------
// Graphics

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image final : public Component {
public:
    SpriteName sprite;
    Vec4 color{1.0f};
    ImageType type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Horizontal;
    // Filled images: the shown fraction, 0 .. 1 (clamped by set_fill_amount).
    float fill_amount = 1.0f;
    // 0: from left / bottom / the top for radial; 1: from the other end.
    int fill_origin = 0;
    bool fill_clockwise = true;
    bool preserve_aspect = false;
    // Whether the image takes pointer presses (and blocks what lies beneath).
    bool raycast_target = true;

    float alpha() const { return color.a; }
    void set_alpha(float a) { color.a = a; }
    void set_fill_amount(float amount);
    // Resizes the element's RectTransform to the sprite's size in pixels, as the
    // UiSystem's sprite size lookup reports it. False (and a log line naming the
    // object) when there is no RectTransform, no sprite, or the size is unknown.
    bool set_native_size();

    void fields(Fields& f) override;
};

enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// A text label.
class Text final : public Component {
public:
    std::string text;
    FontName font;
    int font_size = 14;
    Vec4 color{0.2f, 0.2f, 0.2f, 1.0f};
    TextAlignment alignment = TextAlignment::UpperLeft;
    // Off: the text stays on one line, running past its rect's sides where it
    // is longer (with best_fit it shrinks to the rect's width instead).
    bool wrap = true;
    // Shrinks or grows the drawn size within min..max so the text fits its rect.
    bool best_fit = false;
    int min_size = 10;
    int max_size = 40;
    bool raycast_target = false;

    float alpha() const { return color.a; }
    void set_alpha(float a) { color.a = a; }
    void set_text(std::string t) { text = std::move(t); }

    void fields(Fields& f) override;
};

// The size of `text` set in font size `size`, in canvas units (the renderer's
// font metrics).
using TextMeasure = std::function<Vec2(std::string_view text, int size)>;
// The font size a label draws at inside a rect of `box` canvas units: its
// font_size, or with best_fit the largest size in min_size..max_size whose text
// fits (min_size when none does).
int fitted_font_size(const Text& label, Vec2 box, const TextMeasure& measure);

// Fades a whole branch of the UI at once: everything at and below its object
// draws with its alpha multiplied in, and with blocks_raycasts off nothing
// there takes a press or a held touch. Unlike deactivating the branch, its
// controls stay active and interactable, so a key bound to one of its buttons
// (engine::KeyShortcuts) still presses it.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;  // 0 .. 1
    bool blocks_raycasts = true;

    void fields(Fields& f) override;
};

// ---------------------------------------------------------------------------
// Bound actions

// One bound action (see the header comment for its file form).
struct UiAction {
    Ref<GameObject> target;
    std::string operation;
    int int_arg = 0;
    bool bool_arg = false;
    float float_arg = 0.0f;
    std::string string_arg;
    Ref<GameObject> object_arg;

    // The operation name without its "Type." prefix.
    std::string_view operation_name() const;
    void fields(Fields& f);
};

// The value a control passes to actions whose operation takes it (a slider's
// float, a toggle's bool); monostate for buttons.
using UiValue = std::variant<std::monostate, float, bool>;

// Calls `action` through `registry`. A missing target, type, component or
// operation logs one line naming `where` (e.g. "Canvas/Ok on_click[0]") and
// calls nothing. True when the operation ran.
bool invoke_action(const ComponentRegistry& registry, const UiAction& action, const UiValue& value,
                   std::string_view where);
// Each action in order; returns how many ran.
int invoke_actions(const ComponentRegistry& registry, const std::vector<UiAction>& actions,
                   const UiValue& value, std::string_view where);

// ---------------------------------------------------------------------------
// Controls

// Base of the controls the player presses. A control takes presses while it is
// interactable, enabled and on an active object.
class Selectable : public Component {
public:
    bool interactable = true;
    // An Image whose colour is tinted while the control is not interactable
    // (nullptr: the Image on the same object, if any). Drawing only.
    Ref<Image> target_graphic;

    bool is_interactable() const { return interactable && is_active_and_enabled(); }
    void set_interactable(bool on) { interactable = on; }
};

class Button : public Selectable {
public:
    std::vector<UiAction> on_click;
    Event<> clicked;  // for code; raised after the bound actions

    // Runs the bound actions and the event now, whatever the interactable state
    // (a player's press goes through UiSystem::press, which checks it).
    void click();

    void fields(Fields& f) override;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    float value = 0.0f;
    bool whole_numbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // The fill stretches from the start to the value; the handle sits at it.
    Ref<RectTransform> fill_rect;
    Ref<RectTransform> handle_rect;
    std::vector<UiAction> on_value_changed;
    Event<float> value_changed;  // for code; raised after the bound actions

    // Clamps (and rounds with whole_numbers); when the value changes, stores it,
    // updates fill and handle and fires the actions and the event.
    void set_value(float v);
    void set_value_without_notify(float v);
    float normalized_value() const;
    void set_normalized_value(float t) { set_value(min_value + (max_value - min_value) * t); }
    // Fill and handle anchors from the current value.
    void update_visuals();

    void on_create() override;
    void fields(Fields& f) override;

private:
    float clamp_value(float v) const;
};

class Toggle : public Selectable {
public:
    bool is_on = true;
    // Shown while on (the check mark).
    Ref<GameObject> graphic;
    std::vector<UiAction> on_value_changed;
    Event<bool> value_changed;

    void set_is_on(bool on);
    void set_is_on_without_notify(bool on);
    void toggle() { set_is_on(!is_on); }

    void on_create() override;
    void fields(Fields& f) override;
};

// A viewport onto a larger content rectangle. The normalised positions are the
// truth: 0 shows the left (bottom) end of the content, 1 the right (top) end;
// the UiSystem moves the content to match before each layout.
class ScrollView final : public Component {
public:
    Ref<RectTransform> content;
    // The visible area (nullptr: this object's own RectTransform).
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    float horizontal_normalized_position = 0.0f;
    float vertical_normalized_position = 1.0f;
    // Drag past the ends: 0 stops hard at the ends; above 0 the content may be
    // pulled up to this fraction of the viewport beyond an end and springs back
    // when released.
    float elasticity = 0.0f;
    Event<Vec2> value_changed;

    void set_horizontal_normalized_position(float v);
    void set_vertical_normalized_position(float v);

    void fields(Fields& f) override;
};

// "Canvas", "RectTransform", "Image", "Text", "CanvasGroup", "Button", "Slider",
// "Toggle", "ScrollView", with their operations for bound actions.
void register_ui_components(ComponentRegistry& registry);

}  // namespace engine
