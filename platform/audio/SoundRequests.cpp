/*
 * Stamps each sound request with the frame and game time and hands it to one process-wide log, at
 * first a recorder with a bounded queue. The log may be null: Record then returns before copying
 * the name, and Recorder gives null.
 */
#include "platform/audio/SoundRequests.h"

#include "platform/engine/Time.h"

namespace engine {

namespace {
std::unique_ptr<SoundRequestLog>& Current() {
    static auto* log = new std::unique_ptr<SoundRequestLog>(std::make_unique<RecordingSoundRequests>());
    return *log;
}
} // namespace

void RecordingSoundRequests::Add(SoundRequest request) {
    if (requests_.size() >= limit_) requests_.pop_front();
    requests_.push_back(std::move(request));
    ++total_;
}

void RecordingSoundRequests::SetLimit(size_t limit) {
    // At least 1, since Add at limit 0 would pop an empty deque.
    limit_ = limit < 1 ? 1 : limit;
    while (requests_.size() > limit_)
        requests_.pop_front();
}

void RecordingSoundRequests::Clear() {
    requests_.clear();
    total_ = 0;
}

void SoundRequests::Record(std::string_view type, float volume, float pitch, SoundOutcome outcome) {
    SoundRequestLog* log = Current().get();
    if (!log) return;
    SoundRequest r;
    r.type = std::string(type);
    r.volume = volume;
    r.pitch = pitch;
    r.outcome = outcome;
    r.frame = Time::frameCount();
    r.time = Time::timeAsDouble();
    log->Add(std::move(r));
}

bool SoundRequests::Recording() {
    return Current() != nullptr;
}

void SoundRequests::SetLog(std::unique_ptr<SoundRequestLog> log) {
    // Destroys the previous log, so a pointer from Recorder must not be kept across this call.
    Current() = std::move(log);
}

RecordingSoundRequests* SoundRequests::Recorder() {
    return dynamic_cast<RecordingSoundRequests*>(Current().get());
}

} // namespace engine
