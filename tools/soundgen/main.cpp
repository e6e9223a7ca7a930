// soundgen: writes the game's sound effects as WAV files from their descriptions.
//
//   soundgen [--descriptions FILE] [--out DIR]
//
// Defaults: tools/soundgen/sounds.json and data/Sounds/FX of the source tree. Every clip is
// written as DIR/<NAME>.wav (16-bit mono); the output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/soundgen/SoundSynth.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string descriptions = WC_SOURCE_DIR "/tools/soundgen/sounds.json";
    fs::path outDir = WC_SOURCE_DIR "/data/Sounds/FX";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--descriptions" && i + 1 < argc) {
            descriptions = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: soundgen [--descriptions FILE] [--out DIR]\n");
            return 2;
        }
    }
    try {
        const auto clips = soundgen::GenerateAll(soundgen::ReadDescriptions(descriptions));
        fs::create_directories(outDir);
        size_t bytes = 0;
        for (const auto& c : clips) {
            const fs::path file = outDir / (c.name + ".wav");
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.wav.data()),
                      static_cast<std::streamsize>(c.wav.size()));
            if (!out) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
                return 1;
            }
            bytes += c.wav.size();
        }
        std::printf("soundgen: wrote %zu clips (%zu bytes) to %s\n", clips.size(), bytes,
                    outDir.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
