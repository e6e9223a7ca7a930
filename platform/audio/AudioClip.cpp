/*
 * Builds clips from samples or WAV data and caches them by resource path. AudioClips::Load checks
 * the cache and the path, LoadWavFile reads the file, FromWav decodes it, and Create checks the
 * sample layout before it builds the clip. A failure at any stage comes back as null. The cache
 * owns its clips, so a pointer from Load is good only until Clear.
 */
#include "platform/audio/AudioClip.h"

#include <fstream>
#include <iterator>
#include <map>

#include "platform/audio/Wav.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ClipStore {
    std::map<std::string, std::unique_ptr<AudioClip>> byPath; // null: missing or malformed
};
ClipStore& Store() {
    static ClipStore* s = new ClipStore(); // outlives objects freed during static destruction
    return *s;
}

// Resource paths stay below the data root: relative, no "..", no empty or "." segments.
bool IsSafeResourcePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // The `<=` gives a trailing slash one more pass: "Sounds/" ends in an empty segment and is
    // refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// `data` must not be null, as its name is read at once.
AudioClip::AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {
    name = data_->name;
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string clipName, std::vector<float> samples, int channels,
                                             int frequency) {
    // Channels are checked before the modulo, which could otherwise divide by zero. Five samples
    // in stereo are refused because the last frame would be incomplete.
    if (channels < 1 || channels > 2 || frequency <= 0 || samples.empty() ||
        samples.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    auto d = std::make_shared<AudioClipData>();
    d->name = std::move(clipName);
    d->channels = channels;
    d->frequency = frequency;
    d->samples = std::move(samples);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(d)));
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string clipName,
                                              std::string& error) {
    WavData wav;
    if (!DecodeWav(bytes, wav, error)) return nullptr;
    return Create(std::move(clipName), std::move(wav.samples), wav.channels, wav.sampleRate);
}

std::unique_ptr<AudioClip> AudioClip::LoadWavFile(const fs::path& file, std::string clipName,
                                                  std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": file not found";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = FromWav(bytes, std::move(clipName), error);
    if (!clip) error = file.string() + ": " + error;
    return clip;
}

AudioClip* AudioClips::Load(const std::string& requested) {
    // "Sounds/FX/WOOD" and "Sounds/FX/WOOD.wav" name one clip.
    const bool hasExtension = requested.size() > 4 && requested.compare(requested.size() - 4, 4, ".wav") == 0;
    const std::string path = hasExtension ? requested.substr(0, requested.size() - 4) : requested;
    auto& store = Store().byPath;
    // A stored null is returned here too, so a file added after a miss is not found until Clear.
    if (auto it = store.find(path); it != store.end()) return it->second.get();
    // References into a std::map survive later inserts, and each early return below leaves this
    // entry null.
    std::unique_ptr<AudioClip>& slot = store[path]; // a miss is remembered too, and logged once
    if (!IsSafeResourcePath(path)) {
        Debug::LogError("Audio clip path \"" + requested + "\" is not a path below the data folder");
        return nullptr;
    }
    const fs::path file = Resources::DataRoot() / (path + ".wav");
    // With an error code the check does not throw on a file system error; the clip then counts as
    // not found.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        Debug::LogWarning("Audio clip not found: " + path + " (" + file.string() + ")");
        return nullptr;
    }
    std::string error;
    // The clip is named after the last segment only, "WOOD" for "Sounds/FX/WOOD", so clips in
    // different folders can share a name.
    slot = AudioClip::LoadWavFile(file, fs::path(path).filename().string(), error);
    if (!slot) Debug::LogError("Audio clip " + path + " does not load: " + error);
    return slot.get();
}

void AudioClips::Clear() {
    Store().byPath.clear();
}

} // namespace engine
