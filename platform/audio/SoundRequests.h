// The record of the sounds the game asks for: every request, in order, with what became of it.
//
// The game's sound manager reports each request here (by the name the game gives the sound), the
// moment it decides on it. The record is kept by default, as the headless host and tests use it:
// they see what a run asked for and what was throttled; what actually sounded is the device's own
// record (NullAudioDevice::History). The desktop window keeps none. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/EnumNames.h"

namespace engine {

// What became of a request.
enum class SoundOutcome {
    Queued,    // accepted; plays at the end of the frame
    Played,    // played at once on a source of its own
    Throttled, // refused: the same sound was accepted too recently
    Busy,      // refused: its own source still plays the previous one
    Off,       // refused: sound is switched off
    NoClip,    // refused: the sound has no clip
    Ignored,   // the request names no sound
};

struct SoundRequest {
    std::string type; // the game's name for the sound ("WOOD", "COLLECT")
    float volume = 0; // as asked (the quick-run sounds: as played; 0 when refused)
    float pitch = 0;  // as asked (the quick-run sounds: as played; 0 when refused)
    SoundOutcome outcome = SoundOutcome::Queued;
    int frame = 0;   // Time::frameCount() when it came in
    double time = 0; // Time::timeAsDouble(), game seconds
};

class SoundRequestLog {
public:
    virtual ~SoundRequestLog() = default;
    virtual void Add(SoundRequest request) = 0;
};

// Keeps the most recent requests.
class RecordingSoundRequests final : public SoundRequestLog {
public:
    static constexpr size_t kLimit = 10000; // by default; the oldest requests go first
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    void Add(SoundRequest request) override;
    // How many requests are kept; a lower limit drops the oldest at once.
    void SetLimit(size_t limit);
    size_t Limit() const { return limit_; }
    // The most recent requests, oldest first.
    const std::deque<SoundRequest>& Requests() const { return requests_; }
    // Requests seen since the last Clear, the dropped old ones included.
    size_t Total() const { return total_; }
    void Clear();

private:
    std::deque<SoundRequest> requests_;
    size_t total_ = 0;
    size_t limit_ = kLimit;
};

class SoundRequests {
public:
    // Reports a request; stamps it with the frame and the game time.
    static void Record(std::string_view type, float volume, float pitch, SoundOutcome outcome);
    // Whether anything keeps the record (callers may skip building a request when not).
    static bool Recording();
    // Installs a record keeper (the recording one at first); null keeps no record.
    static void SetLog(std::unique_ptr<SoundRequestLog> log);
    // The current keeper when it is the recording one, else null.
    static RecordingSoundRequests* Recorder();
};

} // namespace engine

WC_ENUM_NAMES(engine::SoundOutcome, engine::SoundOutcome::Queued, engine::SoundOutcome::Played,
              engine::SoundOutcome::Throttled, engine::SoundOutcome::Busy, engine::SoundOutcome::Off,
              engine::SoundOutcome::NoClip, engine::SoundOutcome::Ignored)
