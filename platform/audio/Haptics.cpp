/*
 * Sends haptic requests from static calls to one process-wide device, a recording one until
 * SetDevice installs another. The recorder stamps events with frame and game time in a bounded
 * queue; the logger writes debug lines. The holder is never null, so forwarding calls skip that
 * check.
 */
#include "platform/audio/Haptics.h"

#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {
std::unique_ptr<HapticsDevice>& Current() {
    // Allocated once and never deleted, so static destructors can still reach the device at exit.
    static auto* d = new std::unique_ptr<HapticsDevice>(std::make_unique<RecordingHaptics>());
    return *d;
}
} // namespace

void RecordingHaptics::Add(Event e) {
    e.frame = Time::frameCount();
    e.time = Time::timeAsDouble();
    // Makes room before adding: at limit 3 with three held, a fourth event evicts the oldest.
    if (events_.size() >= limit_) events_.pop_front();
    events_.push_back(e);
    ++total_;
}

void RecordingHaptics::SetLimit(size_t limit) {
    // A limit of 0 would make Add pop an empty deque.
    limit_ = limit < 1 ? 1 : limit;
    while (events_.size() > limit_)
        events_.pop_front();
}

void RecordingHaptics::Play(HapticType type) {
    Event e;
    e.type = type;
    Add(e);
}

void RecordingHaptics::PlayTransient(float intensity, float sharpness) {
    Event e;
    e.transient = true;
    e.intensity = intensity;
    e.sharpness = sharpness;
    Add(e);
}

void RecordingHaptics::Clear() {
    events_.clear();
    total_ = 0;
}

void LoggingHaptics::Play(HapticType type) {
    if (!Debug::debugEnabled) return;
    Debug::LogDebug("Haptic: " + EnumToString(type));
}

void LoggingHaptics::PlayTransient(float intensity, float sharpness) {
    if (!Debug::debugEnabled) return;
    char line[64];
    std::snprintf(line, sizeof line, "Haptic: transient %g %g", static_cast<double>(intensity),
                  static_cast<double>(sharpness));
    Debug::LogDebug(line);
}

void Haptics::Play(HapticType type) {
    Current()->Play(type);
}

void Haptics::PlayTransient(float intensity, float sharpness) {
    Current()->PlayTransient(intensity, sharpness);
}

HapticsDevice& Haptics::Device() {
    return *Current();
}

void Haptics::SetDevice(std::unique_ptr<HapticsDevice> device) {
    // Destroys the old device, so references and pointers from Device and Recorder end here.
    Current() = device ? std::move(device) : std::make_unique<RecordingHaptics>();
}

RecordingHaptics* Haptics::Recorder() {
    return dynamic_cast<RecordingHaptics*>(Current().get());
}

} // namespace engine
