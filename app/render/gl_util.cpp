#include "app/render/gl_util.hpp"

#include <vector>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

namespace render {

namespace {
GLuint compile(GLenum kind, const char* source, std::string_view name, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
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
    id_ = build_program(name, vs, fs, error);
    return id_ != 0;
}

void Program::set(const char* u, const engine::Mat4& m) const {
    glUniformMatrix4fv(loc(u), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::set(const char* u, const glm::mat3& m) const {
    glUniformMatrix3fv(loc(u), 1, GL_FALSE, glm::value_ptr(m));
}

GLuint make_texture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

}  // namespace render
