// soundgen: writes the game's sound clips as WAV files from their descriptions.
//
//   soundgen [--descriptions FILE --out DIR]
//
// Without options it writes both sets of the source tree: the effects of tools/soundgen/sounds.json
// to data/Sounds/FX and the music of tools/soundgen/music.json to data/Sounds/Music. Every clip is
// written as DIR/<NAME>.wav (16-bit mono); the output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/soundgen/SoundSynth.h"

namespace fs = std::filesystem;

namespace {

struct Job {
    std::string descriptions;
    fs::path outDir;
};

int Write(const Job& job) {
    const auto clips = soundgen::GenerateAll(soundgen::ReadDescriptions(job.descriptions));
    fs::create_directories(job.outDir);
    size_t bytes = 0;
    for (const auto& c : clips) {
        const fs::path file = job.outDir / (c.name + ".wav");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(c.wav.data()), static_cast<std::streamsize>(c.wav.size()));
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
        bytes += c.wav.size();
    }
    std::printf("soundgen: wrote %zu clips (%zu bytes) to %s\n", clips.size(), bytes,
                job.outDir.string().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Job> jobs = {
        {WC_SOURCE_DIR "/tools/soundgen/sounds.json", WC_SOURCE_DIR "/data/Sounds/FX"},
        {WC_SOURCE_DIR "/tools/soundgen/music.json", WC_SOURCE_DIR "/data/Sounds/Music"},
    };
    std::string descriptions;
    fs::path outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--descriptions" && i + 1 < argc) {
            descriptions = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: soundgen [--descriptions FILE --out DIR]\n");
            return 2;
        }
    }
    if (!descriptions.empty() || !outDir.empty()) {
        if (descriptions.empty() || outDir.empty()) {
            std::fprintf(stderr, "soundgen: --descriptions and --out go together\n");
            return 2;
        }
        jobs = {{descriptions, outDir}};
    }
    try {
        for (const Job& job : jobs)
            if (int rc = Write(job); rc != 0) return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
