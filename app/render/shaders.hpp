#pragma once
// GLSL 330 core sources of the renderer's programs. Lighting and fog are
// computed in world space; only the view matrix knows about OpenGL's frame.

namespace render::shaders {

// Built in the same four variants as the fragment shader (SHADOWS and
// TEXTURED defined after the version line): software GL pays for every
// output of every vertex, so a variant only passes on what it uses.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
// Per instance: meshes of one shape and texture are drawn in one call.
layout(location = 3) in mat4 i_model;  // locations 3 to 6
layout(location = 7) in mat3 i_normal_matrix;  // 7 to 9
layout(location = 10) in vec4 i_color;
layout(location = 11) in vec3 i_emissive;
layout(location = 12) in vec2 i_tiling;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
out vec3 v_world;
out vec3 v_normal;
#if TEXTURED
out vec2 v_uv;
#endif
#if SHADOWS
out vec4 v_shadow;
#endif
flat out vec4 v_color;
flat out vec3 v_emissive;
void main() {
    vec4 world = i_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = i_normal_matrix * a_normal;
#if TEXTURED
    v_uv = a_uv * i_tiling;
#endif
    v_color = i_color;
    v_emissive = i_emissive;
#if SHADOWS
    v_shadow = u_shadow_matrix * world;
#endif
    gl_Position = u_view_proj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
#if TEXTURED
in vec2 v_uv;
#endif
#if SHADOWS
in vec4 v_shadow;
#endif
flat in vec4 v_color;
flat in vec3 v_emissive;
uniform sampler2D u_texture;
uniform vec3 u_light_dir;    // the direction light travels, world space, unit
uniform vec3 u_light_color;  // colour * intensity; zero without a light
uniform vec3 u_ambient;
uniform vec3 u_camera_pos;
uniform int u_fog;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform sampler2DShadow u_shadow_map;
out vec4 frag_color;

float lit_fraction() {
#if SHADOWS == 0
    return 1.0;
#else
    vec3 p = v_shadow.xyz / v_shadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(u_shadow_map, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            sum += texture(u_shadow_map, vec3(p.xy + vec2(x, y) * texel * 0.75, p.z - 0.0015));
    return sum * 0.25;
#endif
}

void main() {
    vec4 base = v_color;
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    vec3 light = u_ambient + u_light_color * diffuse * lit_fraction();
    vec3 color = base.rgb * light + v_emissive;
    if (u_fog != 0) {
        float d = length(v_world - u_camera_pos) * u_fog_density;
        float f = clamp(exp(-d * d), 0.0, 1.0);
        color = mix(u_fog_color, color, f);
    }
    frag_color = vec4(color, base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * u_model * vec4(a_position, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// A triangle covering the screen; each pixel looks up its world ray.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_camera_pos;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform vec3 u_sun;
uniform vec3 u_light_dir;
out vec4 frag_color;
void main() {
    vec4 far = u_inverse_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_camera_pos);
    // Square roots and repeated squaring instead of pow: software GL pays
    // for every transcendental at every sky pixel.
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, sqrt(h)) : mix(u_horizon, u_bottom, sqrt(sqrt(-h)));
    float s = max(dot(dir, -u_light_dir), 0.0);
    float s2 = s * s;
    float s4 = s2 * s2;
    float s16 = s4 * s4 * s4 * s4;
    float s256 = s16 * s16;
    s256 *= s256;
    s256 *= s256;
    s256 *= s256;  // s^256: the sun's disc
    c += u_sun * (s256 * 4.0 + s16 * 0.35);
    frag_color = vec4(c, 1.0);
}
)";

// The 3D image over the whole output: one triangle covering the screen.
inline constexpr const char* kCopyVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() { frag_color = texture(u_texture, v_uv); }
)";

inline constexpr const char* kOverlayVertex = R"(#version 330 core
uniform vec4 u_rect;       // x0, y0, x1, y1: pixels (origin bottom left) or canvas units
uniform mat4 u_transform;  // from those units to clip space
uniform vec4 u_uv;         // u0, v0, u1, v1
out vec2 v_local;
out vec2 v_uv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = mix(u_rect.xy, u_rect.zw, c);
    v_local = c;
    v_uv = mix(u_uv.xy, u_uv.zw, c);
    gl_Position = u_transform * vec4(p, 0.0, 1.0);
}
)";

// Keep the fill rules in step with render::fill_covers.
inline constexpr const char* kOverlayFragment = R"(#version 330 core
in vec2 v_local;
in vec2 v_uv;
uniform vec4 u_color;
uniform int u_has_texture;
uniform sampler2D u_texture;
uniform int u_fill;  // 0 none, 1 horizontal, 2 vertical, 3 radial
uniform float u_amount;
uniform int u_origin;
uniform int u_clockwise;
out vec4 frag_color;
const float TAU = 6.28318530718;
bool covers(vec2 uv) {
    if (u_fill == 0) return true;
    if (u_amount <= 0.0) return false;
    if (u_amount >= 1.0) return true;
    if (u_fill == 1) return u_origin == 0 ? uv.x <= u_amount : uv.x >= 1.0 - u_amount;
    if (u_fill == 2) return u_origin == 0 ? uv.y <= u_amount : uv.y >= 1.0 - u_amount;
    vec2 d = uv - 0.5;
    if (u_origin != 0) d = -d;
    float a = atan(d.x, d.y);
    if (a < 0.0) a += TAU;
    if (u_clockwise == 0) a = TAU - a;
    return a <= u_amount * TAU;
}
void main() {
    if (!covers(v_local)) discard;
    vec4 c = u_color;
    if (u_has_texture != 0) c *= texture(u_texture, v_uv);
    frag_color = c;
}
)";

}  // namespace render::shaders
