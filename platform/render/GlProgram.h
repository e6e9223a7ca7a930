// Compiling and linking the renderer's GL programs.
#pragma once

#include <string>

#include "platform/render/GlState.h"

namespace engine::render {

// Compiles a vertex and a fragment shader and links them; what failed is added to `error`.
// `keepBinary` asks the driver to keep the linked binary for glGetProgramBinary.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error,
                    bool keepBinary = false);

} // namespace engine::render
