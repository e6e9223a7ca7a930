/*
 * Keeps a bounded list of voices and adds them up into an output buffer on request. Start, Stop
 * and SetParams edit the list between calls to Mix, which moves each voice's position forward and
 * marks the ones that run out. A marked voice no longer counts as playing but holds its slot until
 * Sweep erases it.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Mixer(int sampleRate, int channels)
    : rate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 2)) {
    // With the cap checked in Start, push_back never has to reallocate.
    voices_.reserve(kMaxVoices);
}

bool Mixer::Start(VoiceId id, const VoiceStart& start) {
    // MixVoice subtracts 1 from the frame count and reads the first sample, so an empty clip must
    // not get in.
    if (!start.clip || start.clip->frames() == 0) return false;
    // Sweeping before the count lets ended voices give up their slots to the new one.
    Sweep();
    if (voices_.size() >= kMaxVoices) return false;
    voices_.push_back(Voice{id, start.clip, start.params});
    return true;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id && !v.done) return &v;
    return nullptr;
}
const Mixer::Voice* Mixer::Find(VoiceId id) const {
    for (const Voice& v : voices_)
        if (v.id == id && !v.done) return &v;
    return nullptr;
}

void Mixer::Stop(VoiceId id) {
    if (Voice* v = Find(id)) v->done = true;
}

void Mixer::StopAll() {
    for (Voice& v : voices_)
        v.done = true;
}

void Mixer::SetParams(VoiceId id, const VoiceParams& params) {
    if (Voice* v = Find(id)) v->params = params;
}

bool Mixer::IsPlaying(VoiceId id) const {
    return Find(id) != nullptr;
}

double Mixer::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->position / v->clip->frequency : 0.0;
}

void Mixer::Sweep() {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }),
                  voices_.end());
}

void Mixer::MixVoice(Voice& v, float* out, int frames) const {
    const AudioClipData& clip = *v.clip;
    const float* s = clip.samples.data();
    const int inChannels = clip.channels;
    const double length = static_cast<double>(clip.frames());
    const auto last = static_cast<size_t>(clip.frames() - 1);
    // Clip frames per output frame.
    const double step = static_cast<double>(clip.frequency) / rate_ * std::max(0.0f, v.params.pitch);
    const float gain = v.params.volume * master_;
    double pos = v.position;
    for (int f = 0; f < frames; ++f) {
        const auto i0 = static_cast<size_t>(pos);
        // The sample after the last one is the first again when looping, else silence.
        const bool wraps = i0 >= last;
        const size_t i1 = wraps ? 0 : i0 + 1;
        const float t = static_cast<float>(pos - static_cast<double>(i0));
        // Between the last frame and the end, a quarter of the way along, a loop blends 0.75 of
        // the last sample with 0.25 of the first; otherwise the last sample just fades to 0.75.
        const float next = wraps && !v.params.loop ? 0.0f : 1.0f;
        float left, right;
        if (inChannels == 1) {
            left = s[i0] + (s[i1] * next - s[i0]) * t;
            right = left;
        } else {
            left = s[i0 * 2] + (s[i1 * 2] * next - s[i0 * 2]) * t;
            right = s[i0 * 2 + 1] + (s[i1 * 2 + 1] * next - s[i0 * 2 + 1]) * t;
        }
        if (channels_ == 1) {
            out[f] += 0.5f * (left + right) * gain;
        } else {
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
        }
        pos += step;
        if (pos >= length) {
            if (!v.params.loop) {
                v.done = true;
                break;
            }
            // The remainder keeps the loop in time, and fmod copes with steps longer than the
            // clip: position 5 in a clip of 2 frames becomes 1.
            pos = std::fmod(pos, length);
        }
    }
    v.position = pos;
}

void Mixer::Mix(float* out, int frames) {
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    std::fill(out, out + n, 0.0f);
    for (Voice& v : voices_)
        if (!v.done) MixVoice(v, out, frames);
    // Clamping waits until all voices are summed, so loud voices of opposite sign can still cancel
    // out.
    for (size_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    framesMixed_ += static_cast<uint64_t>(frames);
}

} // namespace engine
