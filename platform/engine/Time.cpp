/*
 * Resets the game clocks and produces the random numbers. All draws share one static state, so a
 * repeatable sequence needs the same seed and the same order of draws.
 */
#include "platform/engine/Time.h"

#include <cstdint>

namespace engine {

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = unscaledTime_ = 0;
    realtime_ = 0;
    timeScale_ = 1;
    fixedDeltaTime_ = 0.02f;
    fixedTime_ = fixedAccumulator_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

// Valid for k from 1 to 31; 0 would shift by the full width.
static inline unsigned Rotl(unsigned x, int k) {
    return (x << k) | (x >> (32 - k));
}

void Random::InitState(unsigned seed) {
    // splitmix32 spreads the seed over the state.
    uint32_t z = seed;
    for (auto& s : s_) {
        z += 0x9E3779B9u;
        uint32_t x = z;
        x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
        x = (x ^ (x >> 13)) * 0xC2B2AE35u;
        s = x ^ (x >> 16);
        // An all-zero state would yield zeros forever.
        if (s == 0) s = 1;
    }
}

unsigned Random::NextUInt() {
    const unsigned result = Rotl(s_[1] * 5, 7) * 9;
    const unsigned t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // The upper 24 bits fit a float exactly, and dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The widest int range needs more than 31 bits. Range(3, 7) has span 4 and yields 3 to 6.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

} // namespace engine
