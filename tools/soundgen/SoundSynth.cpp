/*
 * Turns JSON sound descriptions into mono samples and 16-bit WAV bytes. GenerateAll checks the
 * document and passes each clip to Synthesize, which reads one layer at a time, has Render add it
 * into a shared mix, and scales the finished mix to the clip's peak. The noise generator belongs
 * to one clip and runs on through its layers in order, so clips do not affect each other but the
 * noise layers within a clip do. Descriptions that break a rule throw DescriptionError, which ends
 * the whole run without a partial list.
 */
#include "tools/soundgen/SoundSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

#include "platform/audio/Wav.h"

namespace soundgen {

using nlohmann::json;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Being noreturn lets callers use the value right after a check, and lets ReadWave end without a
// return.
[[noreturn]] void Fail(const std::string& clip, const std::string& what) {
    throw DescriptionError("clip \"" + clip + "\": " + what);
}

// `where` is the message prefix for the place inside the clip, such as "layer 0: ", and is empty
// for the clip's own keys.
double Number(const json& j, const char* key, double fallback, const std::string& clip,
              const std::string& where) {
    // The test has to come first: operator[] on a const json object must not be given a missing
    // key.
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) Fail(clip, where + "\"" + key + "\" must be a number");
    return j[key].get<double>();
}

// A value that is one number or a [from, to] glide.
struct Glide {
    double from = 0, to = 0;
    bool set = false;
    // Equal steps of `u` (0 to 1) multiply the value by equal factors, so pitch moves evenly to
    // the ear. From 400 to 100 Hz, the middle is 400 * 0.25^0.5 = 200 Hz, not 250.
    double At(double u) const { return from == to ? from : from * std::pow(to / from, u); }
};

// A missing key gives a Glide with `set` false, which is how the callers tell "not given" from a
// value. A single number becomes a glide with equal ends.
Glide ReadGlide(const json& j, const char* key, const std::string& clip, const std::string& where) {
    Glide g;
    if (!j.contains(key)) return g;
    const json& v = j[key];
    if (v.is_number()) {
        g.from = g.to = v.get<double>();
    } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        g.from = v[0].get<double>();
        g.to = v[1].get<double>();
    } else {
        Fail(clip, where + "\"" + key + "\" must be a number or [from, to]");
    }
    // At divides by `from` and raises the ratio to a power, so both ends have to be positive.
    if (g.from <= 0 || g.to <= 0) Fail(clip, where + "\"" + key + "\" must be above 0 Hz");
    g.set = true;
    return g;
}

// xorshift32: the noise of one clip, from its seed.
struct Noise {
    // Must not be 0: xorshift maps 0 to 0, and the noise would stay at a constant -1.
    uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1..1: the largest state, 4294967295, divided by 2147483647.5
        // is 2, which gives 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

uint32_t SeedOf(const std::string& name) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // A hash of 0 is replaced because it would stall the noise generator.
    return h ? h : 1;
}

enum class Wave { Sine, Triangle, Square, Saw, Noise };

Wave ReadWave(const json& layer, const std::string& clip, const std::string& where) {
    if (!layer.contains("wave") || !layer["wave"].is_string()) Fail(clip, where + "needs a \"wave\" text");
    const std::string w = layer["wave"].get<std::string>();
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    Fail(clip, where + "unknown wave \"" + w + "\"");
}

// `phase` counts cycles, not radians, and only its fraction matters, so 2.25 reads as 0.25.
// Results lie in -1..1; the triangle goes from -1 at 0 up to 1 at 0.5 and back.
double Shape(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Triangle:
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square:
        return p < 0.5 ? 1 : -1;
    case Wave::Saw:
        return 2 * p - 1;
    case Wave::Noise:
        // Render draws noise samples itself, since they do not depend on phase.
        break;
    }
    return 0;
}

// The coefficient of a one-pole filter with cut-off `hz`.
double OnePole(double hz, int rate) {
    // The result is the share of the gap to the input that the filter closes per sample. 1000 Hz
    // at a rate of 44100 gives about 0.133; a higher cut-off comes closer to 1 and follows the
    // input faster.
    return 1.0 - std::exp(-kTwoPi * hz / rate);
}

// One parsed layer. A negative `length` means up to the clip's end, and a `decay` of 0 means no
// decay. ReadLayer fills the plain numbers from its own fallbacks, so a changed default has to be
// changed there too; `partials` keeps the value here unless the description gives a list.
struct Layer {
    Wave wave = Wave::Sine;
    Glide freq, lowpass, highpass;
    std::vector<std::pair<double, double>> partials{{1.0, 1.0}};
    double start = 0, length = -1, gain = 1, attack = 0.002, decay = 0, release = 0.005;
};

// Adds one sounding of a layer, at `freq` (or the layer's glide when `note` is 0), into `out`.
void Render(const Layer& l, double startSeconds, double note, int rate, Noise& noise,
            std::vector<double>& out) {
    const auto first = static_cast<size_t>(std::llround(startSeconds * rate));
    // A sounding that starts past the clip's end adds nothing, which also keeps the subtraction
    // below from wrapping around.
    if (first >= out.size()) return;
    const double seconds = l.length >= 0 ? l.length : static_cast<double>(out.size() - first) / rate;
    // A sounding that would run past the clip is cut at its end, and the glides and the release
    // are then fitted to the shortened count.
    const size_t count = std::min(out.size() - first, static_cast<size_t>(std::llround(seconds * rate)));
    double phase = 0, low = 0, highBase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Reaches exactly 1 on the last sample, so a glide ends on its `to` value. A single sample
        // stays at 0 to avoid dividing by zero.
        const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
        double x = 0;
        if (l.wave == Wave::Noise) {
            x = noise.Next();
        } else {
            const double f = note > 0 ? note : l.freq.At(u);
            for (auto& [ratio, g] : l.partials)
                x += g * Shape(l.wave, phase * ratio);
            // Adding up f / rate keeps the wave continuous while the frequency glides. The sum is
            // not wrapped to 0..1, because a partial with a ratio such as 1.5 would jump at each
            // wrap.
            phase += f / rate;
        }
        // The coefficient is worked out anew for each sample because the cut-off may glide. The
        // low-pass runs first and the high-pass works on its output.
        if (l.lowpass.set) {
            low += OnePole(l.lowpass.At(u), rate) * (x - low);
            x = low;
        }
        // `highBase` follows the slow part of the signal; taking it away leaves the high
        // frequencies.
        if (l.highpass.set) {
            highBase += OnePole(l.highpass.At(u), rate) * (x - highBase);
            x -= highBase;
        }
        // The envelope starts at 0 and rises linearly. Decay counts from the end of the attack, so
        // the level is at 1/e at `attack` + `decay` seconds.
        double env = l.attack > 0 && t < l.attack ? t / l.attack : 1.0;
        if (l.decay > 0) env *= std::exp(-std::max(0.0, t - l.attack) / l.decay);
        const double left = static_cast<double>(count - i) / rate;
        // The fade multiplies whatever the attack and decay left, so short sounds where they
        // overlap still end near zero.
        if (l.release > 0 && left < l.release) env *= left / l.release;
        // Added rather than assigned, so layers and notes overlap. The sum may go beyond 1, as
        // Synthesize scales it afterwards.
        out[first + i] += l.gain * env * x;
    }
}

// Checks and converts one layer. "notes" and "step" are accepted here as known keys, but
// Synthesize reads their values, since each note is a separate Render call.
Layer ReadLayer(const json& j, const std::string& clip, const std::string& where) {
    static const std::set<std::string> keys = {"wave",    "freq",    "notes",   "step",   "partials",
                                               "start",   "length",  "gain",    "attack", "decay",
                                               "release", "lowpass", "highpass"};
    if (!j.is_object()) Fail(clip, where + "must be an object");
    for (auto& [k, v] : j.items())
        if (!keys.count(k)) Fail(clip, where + "unknown key \"" + k + "\"");
    Layer l;
    l.wave = ReadWave(j, clip, where);
    l.freq = ReadGlide(j, "freq", clip, where);
    l.lowpass = ReadGlide(j, "lowpass", clip, where);
    l.highpass = ReadGlide(j, "highpass", clip, where);
    if (l.wave == Wave::Noise && (l.freq.set || j.contains("notes") || j.contains("partials")))
        Fail(clip, where + "noise takes no \"freq\", \"notes\" or \"partials\"");
    if (l.wave != Wave::Noise && !l.freq.set && !j.contains("notes"))
        Fail(clip, where + "needs \"freq\" or \"notes\"");
    if (l.freq.set && j.contains("notes")) Fail(clip, where + "takes \"freq\" or \"notes\", not both");
    if (j.contains("partials")) {
        const json& p = j["partials"];
        if (!p.is_array() || p.empty()) Fail(clip, where + "\"partials\" must be a list of [ratio, gain]");
        // A given list replaces the default fundamental, so it has to include [1, gain] if that
        // tone is wanted.
        l.partials.clear();
        for (const json& e : p) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number())
                Fail(clip, where + "\"partials\" must be a list of [ratio, gain]");
            l.partials.emplace_back(e[0].get<double>(), e[1].get<double>());
        }
    }
    l.start = Number(j, "start", 0, clip, where);
    l.length = Number(j, "length", -1, clip, where);
    l.gain = Number(j, "gain", 1, clip, where);
    l.attack = Number(j, "attack", 0.002, clip, where);
    l.decay = Number(j, "decay", 0, clip, where);
    l.release = Number(j, "release", 0.005, clip, where);
    if (l.start < 0 || l.attack < 0 || l.decay < 0 || l.release < 0)
        Fail(clip, where + "times must not be negative");
    return l;
}

} // namespace

std::vector<float> Synthesize(const std::string& name, const json& clip, int sampleRate, double longest) {
    static const std::set<std::string> keys = {"duration", "peak", "seed", "layers"};
    if (!clip.is_object()) Fail(name, "must be an object");
    for (auto& [k, v] : clip.items())
        if (!keys.count(k)) Fail(name, "unknown key \"" + k + "\"");
    // The fallback of -1 fails the check below, which makes "duration" a required key.
    const double duration = Number(clip, "duration", -1, name, "");
    if (duration <= 0 || duration > longest) {
        // A stream prints 2 as "2", where std::to_string would give "2.000000".
        std::ostringstream limit;
        limit << longest;
        Fail(name, "\"duration\" must be above 0 and at most " + limit.str() + " seconds");
    }
    const double peak = Number(clip, "peak", 0.8, name, "");
    if (peak <= 0 || peak > 1) Fail(name, "\"peak\" must be above 0 and at most 1");
    Noise noise{SeedOf(name)};
    if (clip.contains("seed")) {
        if (!clip["seed"].is_number_unsigned()) Fail(name, "\"seed\" must be a whole number");
        // Setting the lowest bit keeps the state from being 0. It also means that seeds 2 and 3
        // give the same noise.
        noise.state = static_cast<uint32_t>(clip["seed"].get<uint64_t>()) | 1u;
    }
    std::vector<double> mix(static_cast<size_t>(std::llround(duration * sampleRate)), 0.0);
    if (clip.contains("layers")) {
        if (!clip["layers"].is_array()) Fail(name, "\"layers\" must be a list");
        for (size_t i = 0; i < clip["layers"].size(); ++i) {
            const json& j = clip["layers"][i];
            const std::string where = "layer " + std::to_string(i) + ": ";
            const Layer l = ReadLayer(j, name, where);
            if (!j.contains("notes")) {
                Render(l, l.start, 0, sampleRate, noise, mix);
                continue;
            }
            const json& notes = j["notes"];
            if (!notes.is_array() || notes.empty()) Fail(name, where + "\"notes\" must be a list of Hz");
            const double step = Number(j, "step", 0, name, where);
            for (size_t n = 0; n < notes.size(); ++n) {
                if (!notes[n].is_number() || notes[n].get<double>() <= 0)
                    Fail(name, where + "\"notes\" must be a list of Hz");
                // With a start of 0.1 and a step of 0.2, the third note begins at 0.5 seconds.
                // Without a "length" each note rings to the clip's end, over the later ones.
                Render(l, l.start + step * static_cast<double>(n), notes[n].get<double>(), sampleRate, noise,
                       mix);
            }
        }
    }
    double loudest = 0;
    for (double s : mix)
        loudest = std::max(loudest, std::abs(s));
    // Quiet mixes are raised as well as loud ones lowered: a loudest sample of 1.6 with a peak of
    // 0.8 gives 0.5. Layer gains therefore only set the balance between layers. A silent mix gets
    // 0 instead of a division by zero.
    const double scale = loudest > 0 ? peak / loudest : 0;
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<float>(mix[i] * scale);
    return out;
}

std::vector<GeneratedClip> GenerateAll(const json& doc) {
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
        throw DescriptionError("the descriptions need a \"clips\" object");
    int rate = 44100;
    if (doc.contains("sampleRate")) {
        // A value written as 44100.0 is refused too, since the parser stores it as a
        // floating-point number.
        if (!doc["sampleRate"].is_number_integer() || doc["sampleRate"].get<int>() <= 0)
            throw DescriptionError("\"sampleRate\" must be a whole number of Hz");
        rate = doc["sampleRate"].get<int>();
    }
    double longest = 2;
    if (doc.contains("longest")) {
        if (!doc["longest"].is_number() || doc["longest"].get<double>() <= 0 ||
            doc["longest"].get<double>() > 30)
            throw DescriptionError("\"longest\" must be a number of seconds above 0 and at most 30");
        longest = doc["longest"].get<double>();
    }
    for (auto& [key, value] : doc.items())
        if (key != "clips" && key != "sampleRate" && key != "longest")
            throw DescriptionError("unknown key \"" + key + "\"");
    std::vector<GeneratedClip> out;
    for (auto& [name, body] : doc["clips"].items()) { // nlohmann's objects iterate in key order
        // Names become file names: letters, digits and underscores only.
        if (name.empty() || !std::all_of(name.begin(), name.end(),
                                         [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; }))
            throw DescriptionError("clip name \"" + name + "\" may hold only letters, digits and '_'");
        GeneratedClip c;
        c.name = name;
        c.samples = Synthesize(name, body, rate, longest);
        c.wav = engine::EncodeWavPcm16(c.samples, 1, rate);
        out.push_back(std::move(c));
    }
    return out;
}

// An empty file counts as invalid JSON. Only the syntax is checked here; the content is left to
// GenerateAll.
json ReadDescriptions(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw DescriptionError(file + ": file not found");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return json::parse(ss.str());
    } catch (const json::parse_error& e) {
        throw DescriptionError(file + ": not valid JSON: " + e.what());
    }
}

} // namespace soundgen
