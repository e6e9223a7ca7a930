// The renderer's programs kept between runs: where the driver offers program binaries, the
// linked programs are written to a file in the player's data folder and loaded from it on the
// next start instead of compiling the shaders again. The file is keyed by the driver's vendor,
// renderer and version strings and a hash of the shader sources; a cache that is stale (other
// sources), foreign (another driver), damaged or unreadable is ignored, the programs are
// compiled as usual and the file is written anew. A cache never makes start-up fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// A vertex and a fragment shader that link into one program.
struct ProgramSource {
    const char* vertex;
    const char* fragment;
};

// What the cache file holds.
struct ProgramCacheContents {
    std::string key;
    struct Binary {
        uint32_t format = 0;
        std::vector<unsigned char> bytes;
    };
    std::vector<Binary> programs;
};

// The file's bytes for `contents`: a magic word, the key, each program's format and bytes, and a
// checksum of all that.
std::string EncodeProgramCache(const ProgramCacheContents& contents);
// Reads a file's bytes back; false when they are not a whole, undamaged cache.
bool DecodeProgramCache(const std::string& bytes, ProgramCacheContents& contents);
// The key part that depends on the sources alone (a hash of every stage's text, in order).
std::string HashProgramSources(const std::vector<ProgramSource>& sources);

class ProgramCache {
public:
    // `file` empty: no cache, every program is compiled.
    explicit ProgramCache(std::string file) : file_(std::move(file)) {}

    // Builds one GL program per source (needs a current context), from the cache where it
    // matches. Empty on success, else the compile or link errors of the sources.
    std::string Build(const std::vector<ProgramSource>& sources, std::vector<unsigned>& programs);
    // Writes the file when a program had to be compiled and the driver gave its binaries back;
    // true when a file was written. Needs the context the programs were built in.
    bool Save(const std::vector<unsigned>& programs);

    // Programs of the last Build that came from the file, and that were compiled.
    int loaded() const { return loaded_; }
    int compiled() const { return compiled_; }
    // Whether the driver offers program binaries at all (GL_NUM_PROGRAM_BINARY_FORMATS > 0).
    bool supported() const { return supported_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string key_;
    bool supported_ = false;
    int loaded_ = 0, compiled_ = 0;
};

} // namespace engine::render
