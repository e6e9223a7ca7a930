// The game's sound effects, made from small descriptions (tools/soundgen/sounds.json).
//
//   {"sampleRate": 44100, "longest": 2,
//    "clips": {"WOOD": {"duration": 0.2, "peak": 0.8, "seed": 3, "layers": [layer, ...]}, ...}}
//
// `longest` (seconds, default 2, at most 30) bounds every clip's duration, so a slip in an effect's
// description cannot commit a long file; the music's document raises it. A clip lasts `duration`
// seconds; its layers are summed, and the sum is scaled so its loudest
// sample is `peak` (0..1, default 0.8; a silent clip stays silent). `seed` starts the noise
// (default: taken from the name), so a clip is the same on every run. A layer:
//
//   "wave":     "sine", "triangle", "square", "saw" or "noise"
//   "freq":     Hz, or [from, to]: an exponential glide over the layer's length (not for noise)
//   "notes":    [Hz, ...] with "step" seconds: the layer sounds once per note, each `step` later
//   "partials": [[ratio, gain], ...]: tones at multiples of the frequency (default [[1, 1]])
//   "start", "length": seconds within the clip (default: from 0 to the clip's end)
//   "gain":     default 1
//   "attack":   seconds of linear rise (default 0.002)
//   "decay":    seconds for the level to fall to 1/e (default: none, the level holds)
//   "release":  seconds of linear fade at the layer's end (default 0.005)
//   "lowpass", "highpass": one-pole filter cut-offs in Hz, or [from, to] glides
//
// Unknown keys, waves and values of the wrong kind are errors that name the clip and the key.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GeneratedClip {
    std::string name;
    std::vector<float> samples; // mono
    std::vector<uint8_t> wav;   // 16-bit mono WAV file
};

// The samples of one described clip, at `sampleRate`.
std::vector<float> Synthesize(const std::string& name, const nlohmann::json& clip, int sampleRate,
                              double longest = 2);
// Every clip of a description document, in name order.
std::vector<GeneratedClip> GenerateAll(const nlohmann::json& descriptions);
// Reads and parses a description file; throws DescriptionError naming the file.
nlohmann::json ReadDescriptions(const std::string& file);

} // namespace soundgen
