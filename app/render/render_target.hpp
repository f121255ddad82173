#pragma once
// The offscreen framebuffers the renderer draws into: the 3D image (plain or
// multisampled), its resolved copy, the composed picture, the minimaps' images.
#include <epoxy/gl.h>

#include <string>

#include "app/render/gl_util.hpp"

namespace render {

// A framebuffer with its colour (a texture when plain, a renderbuffer when
// multisampled) and optional depth; all zero when not made.
struct Target {
    GLuint fbo = 0, color_rb = 0, depth_rb = 0, color_tex = 0;
    int width = 0, height = 0, samples = 0;
};

void destroy_target(Target& t);
// Makes `t` w x h pixels with `samples` (0: plain); false with `error` set
// when the driver cannot (then `t` is left empty).
bool make_target(Target& t, int w, int h, int samples, bool depth, std::string& error);
// The 3D image `src` (a plain, texture-backed target) drawn over the whole of
// framebuffer `fbo` (0: the default one), w x h pixels, filtered when scaled.
void draw_3d_image(const Program& copy, GLuint vao, const Target& src, GLuint fbo, int w, int h);

}  // namespace render
