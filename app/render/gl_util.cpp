/*
 * Checks the current GL context and creates shader programs and textures in it. Program::build
 * hands its sources to build_program, which compiles each stage behind the header that suits the
 * context, then links them. A shader failure comes back as the name 0 with the driver's log in
 * error, after the objects made so far are deleted.
 */
#include "app/render/gl_util.hpp"

#include <vector>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

namespace render {

bool context_is_es() {
    return !epoxy_is_desktop_gl();
}

bool context_supported(std::string& error) {
    // Epoxy encodes the version as major * 10 + minor, so 3.3 is 33.
    const int version = epoxy_gl_version();
    const bool es = context_is_es();
    if (version >= (es ? 30 : 33)) return true;
    error =
        fmt::format("the {} context is version {}.{}; the renderer needs {}",
                    es ? "OpenGL ES" : "OpenGL", version / 10, version % 10, es ? "ES 3.0" : "3.3");
    return false;
}

std::string shader_header() {
    if (!context_is_es()) return "#version 330 core\n";
    // Without a default precision a fragment shader cannot use floats at
    // all; mediump would cost world positions their centimetres.
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
}

namespace {

constexpr std::string_view kDesktopVersionLine = "#version 330 core\n";

GLuint compile(GLenum kind, const char* body, std::string_view name, std::string& error) {
    std::string_view text(body);
    // A second #version after the header would not compile. Only an exact match at the very first
    // byte is removed; a body that opens with a newline passes unchanged.
    if (text.starts_with(kDesktopVersionLine)) text.remove_prefix(kDesktopVersionLine.size());
    // This string must stay alive until glShaderSource, which copies the text, has run.
    const std::string full = shader_header() + std::string(text);
    const char* source = full.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length can be 0 when the driver has no log, so one byte is kept; c_str() below ends
        // the message at the first terminator.
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = fmt::format("shader {} ({}): {}", name,
                            kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint build_program(std::string_view name, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = fmt::format("shader {} (link): {}", name, log.c_str());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::build(std::string_view name, const char* vs, const char* fs, std::string& error) {
    // After a failure id_ is 0, which leaves the destructor nothing to delete.
    id_ = build_program(name, vs, fs, error);
    return id_ != 0;
}

void Program::set(const char* u, const engine::Mat4& m) const {
    // glm stores matrices by column as GL expects, hence no transpose.
    glUniformMatrix4fv(loc(u), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::set(const char* u, const glm::mat3& m) const {
    glUniformMatrix3fv(loc(u), 1, GL_FALSE, glm::value_ptr(m));
}

// The caller owns the returned name. The texture stays bound on the active unit, and the unpack
// alignment stays at 1.
GLuint make_texture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Without mipmaps a mipmap filter, GL's default, would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Levels are derived from level 0, so this has to follow the upload.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

}  // namespace render
