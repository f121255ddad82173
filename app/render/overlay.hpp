#pragma once
// 2D drawing on top of the 3D picture, queued during a frame and drawn (then
// cleared) by the renderer at the end of render(). Coordinates are output
// pixels with the origin at the bottom left, as engine::Touch uses.
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace render {

struct PixelRect {
    engine::Vec2 min{0.0f};
    engine::Vec2 max{0.0f};
};

enum class Fill { None, Horizontal, Vertical, Radial360 };

struct QuadStyle {
    engine::Vec4 color{1.0f};
    std::string texture;      // sprite name ("" = a flat colour), looked up under sprites/
    unsigned texture_id = 0;  // a GL texture of the renderer's own, shown instead of `texture`
    engine::Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1
    // Radians anticlockwise about the rectangle's centre (an element turned in
    // its plane: a prize wheel).
    float turn = 0.0f;
    Fill fill = Fill::None;
    float fill_amount = 1.0f;  // 0..1
    int fill_origin = 0;       // 0: left / bottom / top (radial); 1: the other end
    bool fill_clockwise = true;
};

// Where text sits in its box, in rows (upper, middle, lower) of columns
// (left, center, right): the same numbering as engine::TextAlignment.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextStyle {
    std::string font;  // name under fonts/ (without .ttf); "" = DejaVuSans
    int size = 24;     // pixels
    engine::Vec4 color{1.0f};
    TextAlign align = TextAlign::UpperLeft;
    bool wrap = true;  // wrap at the box's width
};

struct OverlayCommand {
    enum Kind { Quad, Label } kind = Quad;
    PixelRect rect;
    QuadStyle quad;
    std::string text;
    TextStyle text_style;
    bool clipped = false;  // only the part inside `clip` shows
    PixelRect clip;
};

class Overlay {
public:
    void quad(const PixelRect& rect, const QuadStyle& style) {
        OverlayCommand c;
        c.rect = rect;
        c.quad = style;
        commands_.push_back(std::move(c));
    }
    void rect(const PixelRect& rect, engine::Vec4 color) {
        QuadStyle s;
        s.color = color;
        quad(rect, s);
    }
    void text(const PixelRect& box, std::string utf8, const TextStyle& style) {
        OverlayCommand c;
        c.kind = OverlayCommand::Label;
        c.rect = box;
        c.text = std::move(utf8);
        c.text_style = style;
        commands_.push_back(std::move(c));
    }
    void add(OverlayCommand command) { commands_.push_back(std::move(command)); }
    const std::vector<OverlayCommand>& commands() const { return commands_; }
    void clear() { commands_.clear(); }
    // Moves the queue into `into` (its old content dropped) and empties the
    // queue, reusing the storage of both.
    void take(std::vector<OverlayCommand>& into) {
        into.swap(commands_);
        commands_.clear();
    }

private:
    std::vector<OverlayCommand> commands_;
};

// Whether the fill shows a point at `uv` (0..1 within the quad), for the fill
// rules above. What is drawn follows the same rules (straight fills through
// cut_to_fill, radial ones in the overlay shader); this one is for tests and
// hit-testing.
bool fill_covers(const QuadStyle& style, engine::Vec2 uv);

// A quad as the renderer draws it: a horizontal or vertical fill becomes the
// shown part of the rectangle with its texture coordinates cut to match, so
// only radial fills are left to the shader (software GL runs every branch of
// a shader at every pixel). `visible` is false when the fill shows nothing.
struct FilledQuad {
    PixelRect rect;
    QuadStyle style;
    bool visible = true;
};
FilledQuad cut_to_fill(const PixelRect& rect, const QuadStyle& style);

}  // namespace render
