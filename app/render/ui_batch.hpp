#pragma once
// The UI's quads of one pass (the screen's canvases and overlay, or one
// world-space canvas) gathered into one vertex list, in the order they were
// queued, and split into runs: consecutive quads that share a texture, a
// shader variant and a scissor box are drawn by one call. Software GL pays
// on the calling thread for every call (state validation, uniform upload,
// binning), so a HUD of a few dozen rectangles costs about one call's worth
// instead of a few dozen. No GL here: the renderer uploads the list and
// draws the runs.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/render/overlay.hpp"
#include "engine/math/math.hpp"

namespace render {

// One corner of a quad's triangles, as the overlay vertex shader reads it.
struct UiVertex {
    engine::Vec2 position{0.0f};  // pixels (origin bottom left) or canvas units, turned
    engine::Vec2 uv{0.0f};
    // Where the corner lies in the quad as it was before any cut (0..1 on
    // each axis): the frame of the radial fill's angle.
    engine::Vec2 local{0.0f};
    engine::Vec4 color{1.0f};
    // Radial fill: shown part of the turn 0..1, origin (0 top, 1 bottom),
    // clockwise (1) or not (0); unused by the plain variant.
    engine::Vec4 fill{0.0f};
};

// A scissor box in whole pixels (GL's x, y, width, height), the clip rectangle
// widened to the pixels it touches.
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox&) const = default;
};
ScissorBox scissor_box(const PixelRect& clip);

struct UiRun {
    unsigned texture = 0;
    bool radial = false;  // drawn with the radial fill's variant
    std::optional<ScissorBox> scissor;
    std::size_t first = 0;  // vertices
    std::size_t count = 0;
    bool same_state(const UiRun& o) const {
        return texture == o.texture && radial == o.radial && scissor == o.scissor;
    }
};

// A texture holding a white texel at `uv`: plain rectangles drawn from it
// join the runs of the text beside them.
struct WhiteTexel {
    unsigned texture = 0;
    engine::Vec2 uv{0.0f};
};

class UiBatch {
public:
    // Every quad has two triangles (no index buffer: a HUD has a few dozen).
    static constexpr std::size_t kQuadVertices = 6;

    void clear();
    // The textures plain rectangles may take their white from; the first is
    // used when the run before is none of them. Empty: plain rectangles keep
    // texture 0.
    void set_white_texels(std::vector<WhiteTexel> texels) { white_ = std::move(texels); }
    // A quad of `texture` (its horizontal or vertical fill cut first, see
    // cut_to_fill). With `clip`, only the part inside the clip's scissor box
    // shows: an upright quad is cut to it here with its texture coordinates
    // (the same pixels the scissor would keep); a turned one keeps the
    // scissor for its run.
    void add(const PixelRect& rect, const QuadStyle& style, unsigned texture,
             const PixelRect* clip = nullptr);
    // A flat colour (style.texture and style.uv are not used).
    void add_plain(const PixelRect& rect, const QuadStyle& style, const PixelRect* clip = nullptr);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRun>& runs() const { return runs_; }
    bool empty() const { return vertices_.empty(); }

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiRun> runs_;
    std::vector<WhiteTexel> white_;
};

}  // namespace render
