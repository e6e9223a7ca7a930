// Haptics: the device interface the game's vibrations reach, the recording device of the headless
// host and tests, and the logging device of the desktop window (which has nothing to vibrate).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// The kinds of haptic a phone plays; None plays nothing.
enum class HapticType { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, None };

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    virtual void Play(HapticType type) = 0;
    // A short tap of `intensity` and `sharpness`, each 0..1.
    virtual void PlayTransient(float intensity, float sharpness) = 0;
};

// Keeps every haptic asked for, with the frame and game time it came in.
class RecordingHaptics final : public HapticsDevice {
public:
    struct Event {
        bool transient = false;
        HapticType type = HapticType::None; // for Play
        float intensity = 0, sharpness = 0; // for PlayTransient, as given
        int frame = 0;                      // Time::frameCount()
        double time = 0;                    // Time::timeAsDouble(), game seconds
    };
    static constexpr size_t kLimit = 10000; // by default; the oldest events go first
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    void Play(HapticType type) override;
    void PlayTransient(float intensity, float sharpness) override;
    // How many events are kept; a lower limit drops the oldest at once.
    void SetLimit(size_t limit);
    size_t Limit() const { return limit_; }
    // The most recent events, oldest first.
    const std::deque<Event>& Events() const { return events_; }
    // Haptics asked for since the last Clear, the dropped old ones included.
    size_t Total() const { return total_; }
    void Clear();

private:
    void Add(Event e);
    std::deque<Event> events_;
    size_t total_ = 0;
    size_t limit_ = kLimit;
};

// Writes every haptic asked for to the engine log at the debug level ("Haptic: LightImpact",
// "Haptic: transient 0.45 0.35"): the desktop window's device, as a desktop has nothing to
// vibrate.
class LoggingHaptics final : public HapticsDevice {
public:
    void Play(HapticType type) override;
    void PlayTransient(float intensity, float sharpness) override;
};

class Haptics {
public:
    // Plays a haptic of a kind on the current device.
    static void Play(HapticType type);
    // Plays a transient haptic (intensity and sharpness 0..1) on the current device.
    static void PlayTransient(float intensity, float sharpness);
    static HapticsDevice& Device();
    // Installs a device (null: a fresh recording device).
    static void SetDevice(std::unique_ptr<HapticsDevice> device);
    // The current device when it is the recording one, else null.
    static RecordingHaptics* Recorder();
};

} // namespace engine

WC_ENUM_NAMES(engine::HapticType, engine::HapticType::Selection, engine::HapticType::Success,
              engine::HapticType::Warning, engine::HapticType::Failure, engine::HapticType::LightImpact,
              engine::HapticType::MediumImpact, engine::HapticType::HeavyImpact, engine::HapticType::None)
