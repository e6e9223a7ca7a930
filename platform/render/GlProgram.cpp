/*
 * Turns a pair of shader sources into one linked program. Compile and link failures do not stop
 * the work: each appends its log to the same error string, and the program's name is returned
 * either way, so callers judge success by that string.
 */
#include "platform/render/GlProgram.h"

namespace engine::render {

namespace {

GLuint Compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += std::string("shader: ") + log;
    }
    return s;
}

} // namespace

GLuint BuildProgram(const char* vs, const char* fs, std::string& error, bool keepBinary) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    GLuint p = glCreateProgram();
    // The hint takes effect at the next link, so it is set before glLinkProgram.
    if (keepBinary) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += std::string("program: ") + log;
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

} // namespace engine::render
