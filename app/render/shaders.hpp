#pragma once
// Shader sources of the renderer's programs, in what GLSL 3.30 core and
// GLSL ES 3.00 share: each is compiled behind the context's version and
// precision lines (render::shader_header). Lighting and fog are computed in
// world space; only the view matrix knows about OpenGL's frame.

namespace render::shaders {

// Built in the same eight variants as the fragment shader (SHADOWS,
// TEXTURED and TWO_SIDED defined after the version line): software GL pays
// for every output of every vertex at every triangle's set-up and every input
// of a fragment shader at every pixel, so a variant only passes on what it
// uses. Diffuse light is worked out per vertex. Opaque meshes are drawn with
// their back faces culled, so the side a pixel shows is known in the vertex
// shader: their light and colour arrive as one or two smooth colours.
// See-through meshes show both sides (TWO_SIDED): the fragment shader picks
// the side. Fog stays per pixel, as ground faces are hundreds of metres long.
inline constexpr const char* kMeshVertex = R"(
// The batch's vertices, already in world space (see mesh_batch.hpp).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec3 a_emissive;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform vec3 u_light_dir;  // the direction light travels, world space, unit
out vec3 v_world;
#if TEXTURED
out vec2 v_uv;
#endif
#if SHADOWS
out vec4 v_shadow;
#endif
#if TWO_SIDED
out float v_diffuse;  // cosine of the light on the front face; the back face's is -v_diffuse
flat out vec4 v_color;
flat out vec3 v_emissive;
#else
uniform vec3 u_light_color;  // colour * intensity; zero without a light
uniform vec3 u_ambient;
// The front face's colour lit by the ambient light (and its own glow, where
// no texture comes between) and by the sun, which shadows may dim per pixel.
out vec3 v_ambient_lit;
#if SHADOWS
out vec3 v_sun_lit;
#endif
#if TEXTURED
flat out vec3 v_emissive;
#endif
#endif
void main() {
    vec4 world = vec4(a_position, 1.0);
    v_world = a_position;
    float diffuse = dot(normalize(a_normal), -u_light_dir);
#if TEXTURED
    v_uv = a_uv;
#endif
#if SHADOWS
    v_shadow = u_shadow_matrix * world;
#endif
#if TWO_SIDED
    v_diffuse = diffuse;
    v_color = a_color;
    v_emissive = a_emissive;
#else
    vec3 sun = a_color.rgb * u_light_color * max(diffuse, 0.0);
    v_ambient_lit = a_color.rgb * u_ambient;
#if SHADOWS
    v_sun_lit = sun;
#else
    v_ambient_lit += sun;
#endif
#if TEXTURED
    v_emissive = a_emissive;
#else
    v_ambient_lit += a_emissive;
#endif
#endif
    gl_Position = u_view_proj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
#if TEXTURED
in vec2 v_uv;
#endif
#if SHADOWS
in vec4 v_shadow;
#endif
#if TWO_SIDED
in float v_diffuse;
flat in vec4 v_color;
flat in vec3 v_emissive;
uniform vec3 u_light_color;  // colour * intensity; zero without a light
uniform vec3 u_ambient;
#else
in vec3 v_ambient_lit;
#if SHADOWS
in vec3 v_sun_lit;
#endif
#if TEXTURED
flat in vec3 v_emissive;
#endif
#endif
uniform sampler2D u_texture;
uniform vec3 u_camera_pos;
uniform vec3 u_fog_color;
uniform float u_fog_density2;  // density squared; zero without fog
uniform sampler2DShadow u_shadow_map;
out vec4 frag_color;

float lit_fraction() {
#if SHADOWS == 0
    return 1.0;
#else
    vec3 p = v_shadow.xyz / v_shadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Two filtered taps across the diagonal: each compares a 2 x 2 texel
    // square and blends, so the edge is soft over about three texels.
    vec2 d = 0.75 / vec2(textureSize(u_shadow_map, 0));
    float z = p.z - 0.0015;
    return 0.5 * (texture(u_shadow_map, vec3(p.xy - d, z)) + texture(u_shadow_map, vec3(p.xy + d, z)));
#endif
}

void main() {
#if TWO_SIDED
    vec4 base = v_color;
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    float diffuse = max(gl_FrontFacing ? v_diffuse : -v_diffuse, 0.0);
    vec3 light = u_ambient + u_light_color * (diffuse * lit_fraction());
    vec3 color = base.rgb * light + v_emissive;
    float alpha = base.a;
#else
#if SHADOWS
    vec3 color = v_ambient_lit + v_sun_lit * lit_fraction();
#else
    vec3 color = v_ambient_lit;
#endif
    float alpha = 1.0;  // opaque
#if TEXTURED
    vec4 texel = texture(u_texture, v_uv);
    color = color * texel.rgb + v_emissive;
    alpha = texel.a;
#endif
#endif
    // exp(-(distance * density)^2), from the squared distance: no square root.
    vec3 to_eye = v_world - u_camera_pos;
    color = mix(u_fog_color, color, exp(-dot(to_eye, to_eye) * u_fog_density2));
    frag_color = vec4(color, alpha);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;  // world, from the mesh batch
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * vec4(a_position, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// A triangle covering the screen; each pixel gets its world ray. The ray to
// the far plane is worked out at the corners and interpolated: a projection's
// w on the far plane is the same everywhere, so the far point is an affine
// function of the screen position and the interpolation is exact.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 u_inverse_view_proj;
uniform vec3 u_camera_pos;
out vec3 v_ray;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 far = u_inverse_view_proj * vec4(p, 1.0, 1.0);
    v_ray = far.xyz / far.w - u_camera_pos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform vec3 u_sun;
uniform vec3 u_light_dir;
out vec4 frag_color;
void main() {
    // Square roots and repeated squaring instead of pow: software GL pays
    // for every transcendental at every sky pixel (and for both sides of a
    // choice between values, so the gradient takes one square root of |h|
    // and a second one only below the horizon's value).
    float inverse_length = inversesqrt(dot(v_ray, v_ray));
    float h = v_ray.y * inverse_length;
    float t = sqrt(abs(h));
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, t) : mix(u_horizon, u_bottom, sqrt(t));
    // The sun's glow (s^16 * 0.35) is below half a level of 255 where
    // s < 0.72: most of the sky skips it, and all of it while the sun is out
    // of view.
    float s = dot(v_ray, -u_light_dir) * inverse_length;
    if (s > 0.72) {
        float s2 = s * s;
        float s4 = s2 * s2;
        float s16 = s4 * s4 * s4 * s4;
        float s256 = s16 * s16;
        s256 *= s256;
        s256 *= s256;
        s256 *= s256;  // s^256: the sun's disc
        c += u_sun * (s256 * 4.0 + s16 * 0.35);
    }
    frag_color = vec4(c, 1.0);
}
)";

// The 3D image over the whole output: one triangle covering the screen.
inline constexpr const char* kCopyVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() { frag_color = texture(u_texture, v_uv); }
)";

inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 a_position;  // pixels (origin bottom left) or canvas units, turned
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;     // 0..1 within the quad before any cut
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec3 a_fill;      // radial: amount, origin, clockwise
uniform mat4 u_transform;  // from those units to clip space
out vec2 v_local;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec3 v_fill;
void main() {
    v_local = a_local;
    v_uv = a_uv;
    v_color = a_color;
    v_fill = a_fill;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
}
)";

// Built in two variants (RADIAL defined after the version line): software
// GL pays at every pixel for every branch a shader has, taken or not. Every
// quad is textured: plain rectangles sample a white texel of the text atlas,
// so they share calls with the labels. Horizontal and vertical fills never
// reach the shader (the quad is cut to the filled part, render::cut_to_fill);
// the radial rule is kept in step with render::fill_covers. A quad's colour
// and fill are the same at its corners (flat: not interpolated).
inline constexpr const char* kOverlayFragment = R"(
in vec2 v_local;
in vec2 v_uv;
flat in vec4 v_color;
flat in vec3 v_fill;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() {
#if RADIAL
    const float TAU = 6.28318530718;
    vec2 d = v_local - 0.5;
    if (v_fill.y != 0.0) d = -d;
    float a = atan(d.x, d.y);
    if (a < 0.0) a += TAU;
    if (v_fill.z == 0.0) a = TAU - a;
    if (a > v_fill.x * TAU) discard;
#endif
    frag_color = v_color * texture(u_texture, v_uv);
}
)";

}  // namespace render::shaders
