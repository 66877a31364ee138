// The world's lighting in GLSL, shared by every lit program (shapes and models): a
// sun with a filtered shadow map, sky and ground ambient, and fog toward a colour.
// A vertex shader that includes kWorldPlacement calls PlaceLit() with its vertex;
// a fragment shader that includes kWorldLighting calls Lit() for its pixel.
//
// On a CPU rasteriser the cost of a frame is its shaded pixels, so what is the same
// across a face is worked out per vertex: the faces are flat-shaded (one normal
// each), which makes the sun's diffuse term and the sky/ground ambient exact per
// vertex. The shadow map is looked up per pixel, and so is the distance behind the
// fog, which is far from linear across the ground's large triangles.
#pragma once

namespace engine::render {

inline constexpr const char* kWorldPlacement = R"(
uniform mat4 uViewProj;
uniform mat4 uShadow;
uniform float uShadowOffset;
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamera;
out vec3 vAmbient;  // the surface colour under the sky and ground light
out vec3 vSun;      // what the sun adds where it reaches the surface
out vec3 vShadow;   // the point in the shadow map: texel coordinates and depth in [0, 1]
out vec3 vFromEye;
// A vertex of an object placed by `model`, of colour `base`: its clip position and
// what Lit() needs. A two-sided surface seen from behind is lit as its back.
void PlaceLit(mat4 model, vec3 position, vec3 normal, vec3 base, bool twoSided) {
    vec4 world = model * vec4(position, 1.0);
    // The normal through the cofactors of the model's 3 x 3 part: the inverse
    // transpose up to its determinant, whose sign keeps a mirrored normal outward.
    mat3 m = mat3(model);
    vec3 c0 = cross(m[1], m[2]);
    vec3 n = normalize(mat3(c0, cross(m[2], m[0]), cross(m[0], m[1])) * normal) *
             (dot(m[0], c0) < 0.0 ? -1.0 : 1.0);
    vFromEye = world.xyz - uCamera;
    if (twoSided && dot(n, vFromEye) > 0.0) n = -n;
    vAmbient = base * mix(uGround, uSky, n.y * 0.5 + 0.5);
    vSun = base * uSunColour * max(dot(n, uToSun), 0.0);
    // Looked up a little off the surface, so that a face never shadows itself. The
    // sun's projection is orthographic: no division by w.
    vShadow = (uShadow * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWorldLighting = R"(
uniform vec4 uFog;  // start, end, on, 1 / (end - start) when on (else 0)
uniform vec3 uFogColour;
uniform sampler2DShadow uShadowMap;
in vec3 vAmbient;
in vec3 vSun;
in vec3 vShadow;
in vec3 vFromEye;

float Sunlit() {
    vec3 p = vShadow;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    // One filtered comparison: it blends the 2 x 2 nearest texels' results, an
    // edge a texel wide, at a quarter of the cost of four taps.
    return texture(uShadowMap, p);
}

// The pixel's colour: its surface colour (as PlaceLit was given it) times `tint`, lit and fogged.
vec3 Lit(vec3 tint) {
    // A face turned from the sun needs no shadow lookup.
    float sunlit = vSun.r + vSun.g + vSun.b > 0.0 ? Sunlit() : 1.0;
    vec3 colour = tint * (vAmbient + vSun * sunlit);
    float f = clamp((length(vFromEye) - uFog.x) * uFog.w, 0.0, 1.0);
    return mix(colour, uFogColour, f);
}
)";

}  // namespace engine::render
