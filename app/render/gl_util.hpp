#pragma once
// Small OpenGL helpers: shader programs with readable errors, and owning
// handles for buffers, textures and framebuffers.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/math/math.hpp"

namespace render {

// Whether the current context is OpenGL ES (3.0 or later) rather than
// desktop GL (3.3 core or later).
bool context_is_es();

// Whether the current context can run the renderer: desktop GL 3.3 or
// OpenGL ES 3.0, or later. False with `error` naming the version it has.
bool context_supported(std::string& error);

// The first lines of every shader on the current context: "#version 330
// core" on desktop GL; "#version 300 es" and high precision for floats, ints
// and samplers on ES. The sources themselves are written in what the two
// languages share (no implicit int to float conversion, explicit vertex
// input locations, one fragment output).
std::string shader_header();

// Compiles and links a vertex + fragment program. Each source gets the
// context's shader_header() in front (a first line "#version 330 core", as
// sources written for desktop GL alone begin, gives way to it). 0 with
// `error` holding the driver's log (prefixed by `name`) on failure.
GLuint build_program(std::string_view name, const char* vertex_source, const char* fragment_source,
                     std::string& error);

// A linked program with cached uniform locations by name.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool build(std::string_view name, const char* vs, const char* fs, std::string& error);
    void use() const { glUseProgram(id_); }
    // Looked up once per name (callers pass string literals).
    GLint loc(const char* uniform) const {
        auto it = locations_.find(uniform);
        if (it != locations_.end()) return it->second;
        const GLint l = glGetUniformLocation(id_, uniform);
        locations_.emplace(uniform, l);
        return l;
    }
    void set(const char* u, int v) const { glUniform1i(loc(u), v); }
    void set(const char* u, float v) const { glUniform1f(loc(u), v); }
    void set(const char* u, engine::Vec2 v) const { glUniform2f(loc(u), v.x, v.y); }
    void set(const char* u, engine::Vec3 v) const { glUniform3f(loc(u), v.x, v.y, v.z); }
    void set(const char* u, engine::Vec4 v) const { glUniform4f(loc(u), v.x, v.y, v.z, v.w); }
    void set(const char* u, const engine::Mat4& m) const;
    void set(const char* u, const glm::mat3& m) const;
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    mutable std::unordered_map<const char*, GLint> locations_;
};

// Texture from RGBA8 pixels, rows bottom first. Linear filtering, mipmaps when
// `mipmaps`, repeat wrap when `repeat` (else clamp).
GLuint make_texture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat);

}  // namespace render
