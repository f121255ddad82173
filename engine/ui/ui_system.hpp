#pragma once
// The UI system: lays canvases out for the window, finds what lies under a
// point, and turns pointer and touch input into presses and drags.
//
// Draw order (and, reversed, hit order): canvases in ascending sort order, at
// equal sort order in scene order (the active scene, then the surviving
// objects); inside a canvas depth first, so children draw over their parent and
// later siblings over earlier ones.
//
// What takes a press: the topmost element with an enabled raycast-target Image
// or Text (what is drawn; a control with no graphic takes nothing). The press
// goes to the nearest enabled control (Button, Slider, Toggle) on that element
// or above it. If that control is not interactable, or there is none, the press
// is used up: a dialog panel or a greyed-out button never lets a press through
// to what lies beneath. A finger press on a control inside a scroll view turns
// into a scroll once the finger has moved drag_threshold pixels. Touches click
// when they end over the control they began on; a pointer press with no touch
// beginning in the same frame clicks at once.
//
// Create the UiSystem after the Input it reads, so that its input step sees the
// current frame's touches.
//
// Presses made through the system (input, tap, press) write "ui" records to
// the event log: {"op": "click" | "toggle" | "slide", "object": path, ...}.
// World-space canvases are laid out in their own units and take no presses
// (projecting them needs the renderer's camera).
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

// One laid-out element.
struct UiElement {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;       // the root canvas it belongs to
    RectTransform* rect = nullptr;  // nullptr: no RectTransform, it fills its parent
    UiRect screen;                  // pixels (world-space canvases: canvas units)
    // The element's local frame on screen: screen = offset + scale * local.
    Vec2 offset{0.0f};
    Vec2 scale{1.0f};
    // Its pivot relative to its parent's, in the parent's units: the Transform's
    // local x and y (screen canvases place their origin at the screen centre and
    // scale by the canvas scale, so an element's world x, y is its pivot in pixels).
    Vec2 local_position{0.0f};
    int depth = 0;  // 0 for the canvas itself
    bool world_space = false;
    // Inside a scroll view's viewport: only the part within `clip` shows and
    // takes presses.
    bool clipped = false;
    UiRect clip;
    // The product of the CanvasGroup alphas at and above it, and whether every
    // one of them lets presses through (see CanvasGroup).
    float alpha = 1.0f;
    bool raycasts = true;
};

struct UiHit {
    GameObject* object = nullptr;   // the topmost raycast target, or nullptr
    Selectable* control = nullptr;  // the nearest enabled control at or above it
    ScrollView* scroll = nullptr;   // the nearest enabled scroll view at or above it
};

class UiSystem final : public System {
public:
    // `input` may be nullptr (no player input; presses only through the API).
    explicit UiSystem(Engine& engine, Input* input = nullptr);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The UiSystem made for `engine`, or nullptr.
    static UiSystem* of(const Engine& engine);

    Engine& engine() const { return engine_; }

    // The window's drawable size in pixels (1280 x 720 until set). Sizes below 1
    // are raised to 1.
    void set_screen_size(int width, int height);
    Vec2 screen_size() const { return screen_; }

    // Sprite sizes in pixels, for Image::set_native_size.
    using SpriteSizeLookup = std::function<std::optional<Vec2>(std::string_view sprite)>;
    void set_sprite_size_lookup(SpriteSizeLookup lookup) { sprite_sizes_ = std::move(lookup); }
    std::optional<Vec2> sprite_size(std::string_view sprite) const;

    // Takes up Transforms moved from outside since the last layout, moves
    // scroll-view contents to their normalised positions, lays out every active
    // canvas and writes each element's Transform to match. In draw order.
    std::vector<UiElement> layout();
    // The screen rectangle of one element (nullptr-free: nullopt when `object` is
    // not on an active canvas).
    std::optional<UiRect> screen_rect(const GameObject& object);
    // Where `object` is laid out this frame, for controls that test touches
    // against their own rectangle (held buttons, sticks): the layout is made
    // once a frame and shared, instead of once per control. An element made
    // or moved since it was made this frame is laid out afresh the next
    // frame; one not in it at all is looked up with a fresh layout now.
    std::optional<UiElement> frame_element(const GameObject& object);

    UiHit hit_test(Vec2 point);
    // The control a press at `point` would reach, if it is interactable.
    Selectable* control_at(Vec2 point);

    // A press as the player makes it: only interactable controls respond. A
    // button clicks, a toggle flips. False (with a log line) otherwise.
    bool press(Button& button);
    bool press(Toggle& toggle);
    // A tap at `point`: presses the control there (a slider jumps to the point).
    // False when nothing interactable is there.
    bool tap(Vec2 point);

    // Active, interactable buttons with a click action naming `operation`, given
    // as "Operation" or "Type.Operation", in scene order.
    static std::vector<Button*> find_buttons_bound_to(const Engine& engine,
                                                      std::string_view operation);

    // Distance in pixels a finger must move before a press on a control inside a
    // scroll view becomes a scroll.
    float drag_threshold = 10.0f;

    void input() override;
    void animate() override;

private:
    struct Gesture {
        Ref<Selectable> pressed;
        Ref<ScrollView> scroll;
        Vec2 start{0.0f};
        bool scrolling = false;
    };

    struct Frame {
        UiRect local;  // the element's rectangle in its own frame
        Vec2 offset{0.0f};
        Vec2 scale{1.0f};
        Vec2 origin{0.0f};  // where its Transform's origin is, in its own frame
        UiRect clip;
        bool clipped = false;
        float alpha = 1.0f;
        bool raycasts = true;
        // Its scroll views: scroll_views_[views_begin, views_end).
        std::size_t views_begin = 0, views_end = 0;
    };
    // layout() into `elements`, reusing its storage.
    void layout_into(std::vector<UiElement>& elements);
    std::span<ScrollView* const> views_of(const Frame& f) const;
    // Appends the scroll views on `object` and records them as f's.
    void list_scroll_views(const GameObject& object, Frame& f);
    void lay_out(std::vector<UiElement>& out, bool take_moves);
    void visit(GameObject& object, Canvas& canvas, const Frame& parent, int depth, bool world,
               bool take_moves, std::vector<UiElement>& out);
    void write_transforms(const std::vector<UiElement>& elements);
    void place_screen_canvas(Canvas& canvas, float scale);
    bool apply_scroll(ScrollView& view, const std::vector<UiElement>& elements);
    const UiElement* find_element(const std::vector<UiElement>& elements,
                                  const GameObject* object) const;
    UiHit hit_in(const std::vector<UiElement>& elements, Vec2 point) const;
    void slide_to(Slider& slider, Vec2 point, const std::vector<UiElement>& elements);
    void scroll_by(ScrollView& view, Vec2 delta, const std::vector<UiElement>& elements);
    void touch(const Touch& t);
    void note(std::string_view op, const GameObject& object, nlohmann::json extra = {});

    Engine& engine_;
    // The outermost enabled canvases in walk order, and the structure
    // revision they were found at: finding them walks every object.
    std::vector<Canvas*> canvases_;
    StructureStamp canvases_stamp_;
    std::vector<Canvas*> sorted_canvases_;  // canvases_ by sort order, kept storage
    // Every laid-out element's scroll views, in draw order, as the last
    // layout found them (each element's in component order).
    std::vector<ScrollView*> scroll_views_;
    std::vector<UiElement> animate_layout_;  // the layout animate() made
    std::vector<UiElement> frame_layout_;    // made this frame, see frame_element()
    std::int64_t frame_layout_frame_ = -1;
    Vec2 frame_layout_screen_{0.0f};
    Input* input_;
    Vec2 screen_{1280.0f, 720.0f};
    SpriteSizeLookup sprite_sizes_;
    std::unordered_map<int, Gesture> gestures_;
};

}  // namespace engine
