#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Frame times are sums of float steps; a voice within a microsecond of its end (far less than one
// sample) has ended, so a 0.1 s clip ends after six 1/60 s frames, not seven.
constexpr double kEndTolerance = 1e-6;
} // namespace

VoiceId AudioDevice::NextVoiceId() {
    // One counter serves all devices, so an id from a replaced device does not soon name a voice
    // on the new one.
    static std::atomic<VoiceId> next{1};
    VoiceId id = next.fetch_add(1);
    if (id == 0) id = next.fetch_add(1); // after a wrap, 0 stays "no voice"
    return id;
}

VoiceId NullAudioDevice::Start(const VoiceStart& start) {
    // An empty clip has length 0, which would make the fmod in Update divide by zero when looping.
    if (!start.clip || start.clip->frames() == 0) return 0;
    Voice v;
    v.id = NextVoiceId();
    v.clip = start.clip->name;
    v.params = start.params;
    v.oneShot = start.oneShot;
    v.length = start.clip->length();
    v.startedAt = clock_;
    voices_.push_back(v);

    // Only the oldest record goes; its voice may still be playing, and the counters below keep
    // counting it.
    if (history_.size() >= kHistoryLimit) history_.pop_front();
    history_.push_back(PlayRecord{v.id, v.clip, v.params, v.oneShot, clock_});
    ++started_[v.clip];
    if (v.oneShot) {
        ++oneShots_[v.clip];
        ++oneShotsTotal_;
    }
    return v.id;
}

const NullAudioDevice::Voice* NullAudioDevice::Find(VoiceId id) const {
    if (id == 0) return nullptr;
    // Voices are kept in start order, and ids rise in start order: a binary search, so that a
    // frame full of one-shots does not ask its questions in time that grows with their number.
    auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                               [](const Voice& v, VoiceId i) { return v.id < i; });
    return it != voices_.end() && it->id == id ? &*it : nullptr;
}

NullAudioDevice::PlayRecord* NullAudioDevice::RecordOf(VoiceId id) {
    // Ids rise in start order, so the history is sorted by id.
    auto it = std::lower_bound(history_.begin(), history_.end(), id,
                               [](const PlayRecord& r, VoiceId v) { return r.id < v; });
    return it != history_.end() && it->id == id ? &*it : nullptr;
}

void NullAudioDevice::End(std::vector<Voice>::iterator it, bool stopped, double atClock) {
    // The record may be gone already, dropped at the history limit or by ClearRecord.
    if (PlayRecord* r = RecordOf(it->id)) {
        r->endedAt = atClock;
        r->stopped = stopped;
    }
    voices_.erase(it);
}

void NullAudioDevice::Stop(VoiceId id) {
    if (const Voice* v = Find(id)) End(voices_.begin() + (v - voices_.data()), true, clock_);
}

void NullAudioDevice::StopAll() {
    while (!voices_.empty())
        End(voices_.begin(), true, clock_);
}

void NullAudioDevice::SetParams(VoiceId id, const VoiceParams& params) {
    if (const Voice* v = Find(id)) voices_[static_cast<size_t>(v - voices_.data())].params = params;
}

double NullAudioDevice::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->position : 0.0;
}

void NullAudioDevice::Update(double frameSeconds) {
    if (paused_ || frameSeconds <= 0) return;
    const double frameStart = clock_;
    clock_ += frameSeconds;
    // End erases element `i` and the next voice moves into its place, so `i` advances only when
    // the voice stays.
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        // A negative pitch counts as 0: the voice stands still instead of running backwards.
        const double rate = std::max(0.0f, v.params.pitch);
        const double before = v.position;
        v.position += frameSeconds * rate;
        if (v.position < v.length - kEndTolerance) {
            ++i;
        } else if (v.params.loop) {
            // The overshoot is kept so that loops do not drift: at length 1, position 1.05 becomes
            // 0.05. A remainder within the tolerance of the end counts as a completed pass and
            // becomes 0.
            v.position = std::fmod(v.position, v.length);
            if (v.position > v.length - kEndTolerance) v.position = 0;
            ++i;
        } else {
            // Ended inside this frame: the record keeps the moment the clip ran out.
            const double at = std::min(clock_, frameStart + std::max(0.0, v.length - before) / rate);
            // Clip time left is divided by the rate: with 0.1 s left at pitch 2, the end falls
            // 0.05 s after the frame's start.
            End(voices_.begin() + static_cast<std::ptrdiff_t>(i), false, at);
        }
    }
}

int NullAudioDevice::StartedOneShots(const std::string& clip) const {
    auto it = oneShots_.find(clip);
    return it == oneShots_.end() ? 0 : it->second;
}

int NullAudioDevice::StartedVoices(const std::string& clip) const {
    auto it = started_.find(clip);
    return it == started_.end() ? 0 : it->second;
}

void NullAudioDevice::ClearRecord() {
    // Voices still playing are left alone, and their ends are then not recorded.
    history_.clear();
    oneShots_.clear();
    started_.clear();
    oneShotsTotal_ = 0;
}

} // namespace engine
