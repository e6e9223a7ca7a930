// Audio clips: decoded sound assets, loaded once from WAV files below the data root.
//
// A clip's samples live in an AudioClipData shared with the voices that play it, so a clip that
// goes (a reset, a reload) never pulls samples from under a voice still sounding on the mixer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

// The samples of a clip, as the devices read them.
struct AudioClipData {
    std::string name;
    int channels = 1;           // 1 or 2
    int frequency = 44100;      // frames per second
    std::vector<float> samples; // interleaved, -1..1
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    // Seconds at pitch 1.
    double length() const { return static_cast<double>(frames()) / frequency; }
};

class AudioClip : public Object {
public:
    // A clip from interleaved samples (tests and generated sounds); null when the shape is wrong.
    static std::unique_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);
    // A clip decoded from WAV bytes; null with `error` set when they are not a playable WAV file.
    static std::unique_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string& error);
    // A clip read from a WAV file; null with `error` (naming the file) when it is missing or bad.
    static std::unique_ptr<AudioClip> LoadWavFile(const std::filesystem::path& file, std::string name,
                                                  std::string& error);

    // Seconds the clip lasts at pitch 1.
    float length() const { return static_cast<float>(data_->length()); }
    int channels() const { return data_->channels; }
    // Sample rate in Hz.
    int frequency() const { return data_->frequency; }
    // Sample frames (one value per channel each).
    int samples() const { return static_cast<int>(data_->frames()); }
    const std::shared_ptr<const AudioClipData>& data() const { return data_; }

private:
    explicit AudioClip(std::shared_ptr<const AudioClipData> data);
    std::shared_ptr<const AudioClipData> data_;
};

// The game's clips by resource path, the way data and code name them: "Sounds/FX/WOOD" is
// data/Sounds/FX/WOOD.wav. Data files reference them as "clip:Sounds/FX/WOOD".
class AudioClips {
public:
    // The clip at `path` (below the data root, ".wav" implied), loaded once. Null when the file
    // is missing (a warning, once per path) or malformed (an error naming the file and the fault);
    // paths that leave the data root are refused.
    static AudioClip* Load(const std::string& path);
    // Forgets every clip; handles to them turn null (Engine::Reset does this).
    static void Clear();
};

} // namespace engine
