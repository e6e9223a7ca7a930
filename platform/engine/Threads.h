// What the engine's worker threads and their hand-overs ask of the system: how many processors
// they may share, how a thread becomes background work, and memory made ready up front.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The processors this process may run on (its affinity mask, as `taskset` sets it), at least 1.
std::size_t UsableCpus();

// The calling thread becomes background work: its wake-ups never preempt the main thread, and it
// yields the processor to it when both want it (as a phone's background threads do).
void RunInBackground();

// A text with room for `bytes`, every page of it already touched, so that the thread that fills
// it later neither allocates nor faults a page in (unless it needs more).
inline void MakeRoom(std::string& s, std::size_t bytes) {
    s.resize(bytes, '\0');
    s.clear();
}

} // namespace engine
