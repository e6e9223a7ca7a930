// What the engine's worker threads ask of the system: how many processors they may share, and
// how a thread becomes background work.
#pragma once

#include <cstddef>

namespace engine {

// The processors this process may run on (its affinity mask, as `taskset` sets it), at least 1.
std::size_t UsableCpus();

// The calling thread becomes background work: its wake-ups never preempt the main thread, and it
// yields the processor to it when both want it (as a phone's background threads do).
void RunInBackground();

} // namespace engine
