// Game time (scaled), unscaled and real time, the frame counter.
#pragma once

namespace engine {

class Time {
public:
    // Seconds of game time of this frame: the real frame time clamped to maximumDeltaTime, times
    // timeScale; inside FixedUpdate it is the fixed step (each step covers that much game time).
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    // Game time since start-up (stands still while the time scale is 0).
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble() { return inFixedStep_ ? fixedTime_ : time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    // Real time since start-up: the host's clock (the headless host's fixed frame steps).
    static float realtimeSinceStartup() { return static_cast<float>(realtime_); }
    static double realtimeSinceStartupAsDouble() { return realtime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static float fixedTime() { return static_cast<float>(fixedTime_); }
    static int frameCount() { return frameCount_; }
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    // Most fixed steps one frame may run, so a long frame cannot spiral.
    static inline int maximumFixedSteps = 8;

    static void Reset();

private:
    friend class Engine;
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    // Running sums in double: a float sum of 1/60 s steps drifts by minutes over a long session.
    static inline double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    static inline double realtime_ = 0;
    static inline float timeScale_ = 1, fixedDeltaTime_ = 0.02f, fixedAccumulator_ = 0;
    static inline int frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

// The seedable random source of the game (xoshiro128**; repeatable for a seed).
class Random {
public:
    static void InitState(unsigned seed);
    // Uniform in [0, 1], both ends included.
    static float value();
    // Floats: both ends included. Whole numbers: lower included, upper excluded (returns min when
    // max <= min).
    static float Range(float min, float max);
    static int Range(int min, int max);
    static float RandomRange(float min, float max) { return Range(min, max); }
    static unsigned NextUInt();

private:
    static inline unsigned s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};
};

} // namespace engine
