/*
 * Makes, frees and shows offscreen framebuffers. A plain target keeps its colour in a texture that
 * draw_3d_image can sample; a multisampled one keeps it in a renderbuffer and must be resolved
 * into a plain target first. Making a target frees what it held before, so the same Target can be
 * remade at another size. All of it needs a current GL context and changes the GL bindings.
 */
#include "app/render/render_target.hpp"

#include <fmt/format.h>

namespace render {

void destroy_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color_rb) glDeleteRenderbuffers(1, &t.color_rb);
    if (t.depth_rb) glDeleteRenderbuffers(1, &t.depth_rb);
    if (t.color_tex) glDeleteTextures(1, &t.color_tex);
    // Zeroing the names makes a second call do nothing, and the zero fbo tells callers that there
    // is no target.
    t = Target{};
}

bool make_target(Target& t, int w, int h, int samples, bool depth, std::string& error) {
    destroy_target(t);
    t.width = w;
    t.height = h;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 0) {
        glGenRenderbuffers(1, &t.color_rb);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color_rb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  t.color_rb);
    } else {
        // A texture, so the image reaches the output through a textured draw:
        // software GL blits several times slower than it draws.
        glGenTextures(1, &t.color_tex);
        glBindTexture(GL_TEXTURE_2D, t.color_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter reads mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color_tex, 0);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depth_rb);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth_rb);
        // Depth must have the same sample count as colour, or the framebuffer is incomplete.
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth_rb);
    }
    // The check reads the bound framebuffer, so it comes before the unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = fmt::format("framebuffer {}x{} with {} samples is incomplete (0x{:x})", w, h,
                            samples, status);
        destroy_target(t);
        return false;
    }
    return true;
}

void draw_3d_image(const Program& copy, GLuint vao, const Target& src, GLuint fbo, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The viewport is the output's size, not the source's: a 640x360 image drawn at 1280x720 is
    // stretched to twice its size.
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    copy.use();
    copy.set("u_texture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src.color_tex);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace render
