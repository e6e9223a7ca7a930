#include "platform/render/Shaders.h"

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
// rim and the haze, which change across them, are still sampled often enough.
const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec3 iEmission;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, 1 / (end - start)
uniform float uOpaque; // 1: alpha 0 (the shadow pass gathers its darkness there)
out vec4 vColor;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vec3 toEye = uEye - world;
    float dist = length(toEye);
    float wrap = dot(n, uToSun) * 0.5 + 0.5;
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - clamp(dot(n, toEye / max(dist, 1e-4)), 0.0, 1.0);
    vec3 lit = iColor.rgb * (hemi * 0.50 + uSun * (wrap * wrap) * 0.62) + uSky * (edge * edge * edge * 0.10) +
               iEmission;
    float haze = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * 0.6;
    vColor = vec4(mix(lit, uFogColor, haze), iColor.a * (1.0 - uOpaque));
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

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
