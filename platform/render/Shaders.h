// The GLSL sources of the renderer's programs: lit instanced meshes, the two blob-shadow passes,
// particles and the UI.
#pragma once

namespace engine::render::shaders {

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kStoneVs;
extern const char* const kStoneFs;
extern const char* const kBlobVs;
extern const char* const kBlobFs;
extern const char* const kBlobApplyVs;
extern const char* const kBlobApplyFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kUiVs;
extern const char* const kUiFs;

} // namespace engine::render::shaders
