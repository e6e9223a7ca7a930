#include "platform/render/Shaders.h"

#include <string>

namespace engine::render::shaders {

// Instance placement comes as the model matrix's three rows, and beside it the normal matrix
// (inverse transpose of the model's 3 x 3) worked out once per instance on the CPU: llvmpipe
// shades the vertices on the drawing thread, and a stack of stones is a few hundred instances of
// the same small sphere.
//
// The light is worked out per vertex: llvmpipe is bound by its fill rate, and every value a
// fragment shader reads costs an interpolation per pixel. The look: a wrapped (half-Lambert)
// sun, a hemisphere of sky and ground light, a faint sky-coloured rim on silhouettes, emission,
// and a gentle haze far away. Large flat faces come finely cut (see BuildFinePrimitive), so the
// rim and the haze, which change across them, are still sampled often enough. The stones (small
// spheres, see kStoneVs) are lit per pixel with the same formula.
const char* const kLight = R"(
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, 1 / (end - start)
uniform float uOpaque; // 1: alpha 0 (the shadow pass gathers its darkness there)
vec4 Light(vec3 n, vec3 world, vec4 color, vec3 emission) {
    vec3 toEye = uEye - world;
    float dist = length(toEye);
    float wrap = dot(n, uToSun) * 0.5 + 0.5;
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - clamp(dot(n, toEye / max(dist, 1e-4)), 0.0, 1.0);
    vec3 lit = color.rgb * (hemi * 0.50 + uSun * (wrap * wrap) * 0.62) + uSky * (edge * edge * edge * 0.10) +
               emission;
    float haze = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * 0.6;
    return vec4(mix(lit, uFogColor, haze), color.a * (1.0 - uOpaque));
}
)";

// A mesh instance's attributes, which the meshes and the stones' squares both read.
const char* const kInstanceInputs = R"(layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec3 iEmission;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
)";

const std::string kMeshVsText = std::string(R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
)") + kInstanceInputs + R"(uniform mat4 uViewProj;
out vec4 vColor;
)" + kLight + R"(
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vColor = Light(n, world, iColor, iEmission);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";
const char* const kMeshVs = kMeshVsText.c_str();

const char* const kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Spheres a few pixels across (a stack's stones) are drawn as one screen-facing square each:
// llvmpipe sets up and bins every triangle on the drawing thread, and hundreds of stones of 48
// triangles each cost more there than all their pixels cost its threads. The square is the
// exact screen bounds of the stone's ellipsoid (the unit sphere under its model matrix; from
// the dual quadric of the sphere taken to clip space), half a pixel wider; each pixel casts its
// ray against the ellipsoid in the stone's own space, lights the hit as a mesh's vertex is lit
// and writes the hit's depth, so stones hide each other and the ground as their meshes would.
//
// The ray runs from the near plane to the far plane; both points (and so the ray) change
// linearly across the screen for a perspective or an orthographic camera, so they are
// interpolated without perspective. Where the ellipsoid reaches behind the eye the square is
// the whole target (the misses are discarded).
const std::string kStoneVsText = std::string(R"(#version 330 core
layout(location = 0) in vec2 aCorner;
)") + kInstanceInputs + R"(uniform mat4 uViewProj;
uniform mat4 uInvViewProj;
uniform vec2 uHalfPixel; // half a pixel in normalised device units
noperspective out vec3 vOrigin; // the pixel's ray on the near plane, in the stone's own space
noperspective out vec3 vRay;    // near plane to far plane, in the stone's own space
noperspective out vec3 vNear;   // the same in the world
noperspective out vec3 vWorldRay;
flat out vec3 vN0;
flat out vec3 vN1;
flat out vec3 vN2;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
    // Rows of the stone's clip transform, and its dual quadric's entries for the sphere of
    // radius 0.5: q(a, b) = a D b with D = (-1/4, -1/4, -1/4, 1).
    mat4 t = transpose(uViewProj * transpose(mat4(iRow0, iRow1, iRow2, vec4(0.0, 0.0, 0.0, 1.0))));
    const vec4 d = vec4(-0.25, -0.25, -0.25, 1.0);
    float xx = dot(t[0] * d, t[0]), yy = dot(t[1] * d, t[1]);
    float xw = dot(t[0] * d, t[3]), yw = dot(t[1] * d, t[3]), ww = dot(t[3] * d, t[3]);
    vec2 disc = vec2(xw * xw - ww * xx, yw * yw - ww * yy);
    vec2 ndc = aCorner;
    if (ww > 0.0 && disc.x >= 0.0 && disc.y >= 0.0)
        ndc = vec2(xw, yw) / ww + aCorner * (sqrt(disc) / ww + uHalfPixel);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vec4 nearH = uInvViewProj * vec4(ndc, -1.0, 1.0);
    vec4 farH = uInvViewProj * vec4(ndc, 1.0, 1.0);
    vNear = nearH.xyz / nearH.w;
    vWorldRay = farH.xyz / farH.w - vNear;
    // The inverse of the model's 3 x 3 is the transpose of the normal matrix.
    mat3 toLocal = transpose(mat3(iNormal0, iNormal1, iNormal2));
    vOrigin = toLocal * (vNear - vec3(iRow0.w, iRow1.w, iRow2.w));
    vRay = toLocal * vWorldRay;
    vN0 = iNormal0;
    vN1 = iNormal1;
    vN2 = iNormal2;
    vColor = iColor;
    vEmission = iEmission;
}
)";
const char* const kStoneVs = kStoneVsText.c_str();

const std::string kStoneFsText = std::string(R"(#version 330 core
noperspective in vec3 vOrigin;
noperspective in vec3 vRay;
noperspective in vec3 vNear;
noperspective in vec3 vWorldRay;
flat in vec3 vN0;
flat in vec3 vN1;
flat in vec3 vN2;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform vec2 uDepthK; // the clip w of the near and the far plane's points
out vec4 fragColor;
)") + kLight + R"(
void main() {
    // The ray's point nearest the centre, then back to the surface: no large terms cancel.
    float a = dot(vRay, vRay);
    float tc = -dot(vOrigin, vRay) / a;
    vec3 q = vOrigin + tc * vRay;
    float h = 0.25 - dot(q, q);
    if (h < 0.0) discard;
    float t = tc - sqrt(h / a);
    if (t < 0.0) discard; // cut by the near plane, as a mesh would be
    vec3 n = normalize(mat3(vN0, vN1, vN2) * (vOrigin + t * vRay));
    fragColor = Light(n, vNear + t * vWorldRay, vColor, vEmission);
    // Clip z and w change linearly along the ray from near (z = -w) to far (z = w).
    gl_FragDepth = t * uDepthK.y / mix(uDepthK.x, uDepthK.y, t);
}
)";
const char* const kStoneFs = kStoneFsText.c_str();

const char* const kBlobVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;
layout(location = 2) in float iStrength;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vStrength;
void main() {
    vCorner = aCorner;
    vStrength = iStrength;
    gl_Position = uViewProj * vec4(iBlob.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iBlob.w, 1.0);
}
)";

// The blob's darkness goes to the alpha channel, keeping the darkest where blobs overlap.
const char* const kBlobFs = R"(#version 330 core
in vec2 vCorner;
in float vStrength;
uniform float uShadow;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(0.35, 1.0, d);
    fragColor = vec4(0.0, 0.0, 0.0, a * vStrength * uShadow);
}
)";

// The second pass is one triangle over the whole target (alpha is 0 wherever no blob darkened):
// it only blends, the colour by the gathered alpha and alpha back to 0, so what it outputs does
// not matter.
const char* const kBlobApplyVs = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char* const kBlobApplyFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

const char* const kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iParticle;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = iColor;
    vec3 p = iParticle.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (iParticle.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb * (1.08 - 0.15 * d), vColor.a * a);
}
)";

// Every UI texture samples as RGBA: the glyph atlas is swizzled to (1, 1, 1, coverage), and
// plain triangles sample its solid block.
const char* const kUiVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

} // namespace engine::render::shaders
