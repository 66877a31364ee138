// The world's lighting in GLSL, shared by every lit program (shapes and models): a
// sun with a filtered shadow map, sky and ground ambient, and fog toward a colour.
// A vertex shader that includes kWorldPlacement calls PlaceLit() with its vertex;
// a fragment shader that includes kWorldLighting calls Lit() on its surface colour.
#pragma once

namespace engine::render {

inline constexpr const char* kWorldPlacement = R"(
uniform mat4 uViewProj;
uniform mat4 uShadow;
uniform float uShadowOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
// A vertex of an object placed by `model`: its clip position and what Lit() needs.
void PlaceLit(mat4 model, vec3 position, vec3 normal) {
    vec4 world = model * vec4(position, 1.0);
    // The normal through the cofactors of the model's 3 x 3 part: the inverse
    // transpose up to its determinant, whose sign keeps a mirrored normal outward.
    mat3 m = mat3(model);
    vec3 c0 = cross(m[1], m[2]);
    vec3 n = normalize(mat3(c0, cross(m[2], m[0]), cross(m[0], m[1])) * normal) *
             (dot(m[0], c0) < 0.0 ? -1.0 : 1.0);
    vWorld = world.xyz;
    vNormal = n;
    // Looked up a little off the surface, so that a face never shadows itself.
    vShadow = uShadow * vec4(world.xyz + n * uShadowOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWorldLighting = R"(
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec4 uFog;
uniform vec3 uFogColour;
uniform vec3 uCamera;
uniform sampler2DShadow uShadowMap;

float Sunlit(vec4 s) {
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    // One filtered comparison: it blends the 2 x 2 nearest texels' results, an
    // edge a texel wide, at a quarter of the cost of four taps.
    return texture(uShadowMap, p);
}

// `base` lit at a point `world` with unit normal `n`, `shadowPos` its place in the
// sun's shadow map.
vec3 Lit(vec3 base, vec3 n, vec3 world, vec4 shadowPos) {
    float facing = max(dot(n, uToSun), 0.0);
    float sunlit = facing > 0.0 ? Sunlit(shadowPos) : 1.0;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 colour = base * (ambient + uSunColour * facing * sunlit);
    if (uFog.z > 0.5) {
        float f = clamp((length(world - uCamera) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        colour = mix(colour, uFogColour, f);
    }
    return colour;
}
)";

}  // namespace engine::render
