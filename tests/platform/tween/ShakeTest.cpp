// Shakes of position and rotation: they swing within their strength and end where they began.
#include <cmath>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

using ShakeTest = TweenTest;

// Local positions of a position shake sampled every 1/60 s over its whole length.
std::vector<Vector3> SamplePositionShake(Transform* t, float duration, const Vector3& strength,
                                         bool fadeOut) {
    DO::ShakePosition(t, duration, strength, 10, 90, fadeOut);
    std::vector<Vector3> samples;
    const int frames = static_cast<int>(std::ceil(duration * 60)) + 1;
    for (int i = 0; i < frames; ++i) {
        Tweens::Step(1.0f / 60, 1.0f / 60);
        samples.push_back(t->localPosition());
    }
    return samples;
}

TEST_F(ShakeTest, PositionShakeSwingsWithinItsStrengthAndReturnsToTheStart) {
    const Vector3 start(1, 2, 3);
    Transform* t = Make("Stone", start);
    const std::vector<Vector3> samples = SamplePositionShake(t, 0.3f, Vector3(0.1f), true);
    float farthest = 0;
    for (const Vector3& p : samples) {
        const Vector3 d = p - start;
        EXPECT_LE(std::fabs(d.x), 0.1f + 1e-6f);
        EXPECT_LE(std::fabs(d.y), 0.1f + 1e-6f);
        EXPECT_LE(std::fabs(d.z), 0.1f + 1e-6f);
        farthest = std::max(farthest, glm::length(d));
    }
    EXPECT_GT(farthest, 0.03f);
    EXPECT_EQ(samples.back(), start);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(ShakeTest, PositionShakeSwingsBackAndForth) {
    // 10 swings a second for 1 s: the offset along its main axis changes sign again and again.
    Transform* t = Make("A");
    const std::vector<Vector3> samples = SamplePositionShake(t, 1.0f, Vector3(1, 0, 0), false);
    int signChanges = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i].x > 0) != (samples[i - 1].x > 0)) ++signChanges;
    EXPECT_GE(signChanges, 5);
    for (const Vector3& p : samples) {
        EXPECT_EQ(p.y, 0); // an axis of strength 0 never moves
        EXPECT_EQ(p.z, 0);
    }
}

TEST_F(ShakeTest, FadeOutShrinksTheSwings) {
    // Largest offset in the first quarter and in the last quarter short of the final return.
    auto amplitudes = [&](bool fadeOut) {
        Transform* t = Make("A");
        const std::vector<Vector3> s = SamplePositionShake(t, 1.0f, Vector3(1), fadeOut);
        const size_t quarter = s.size() / 4;
        float early = 0, late = 0;
        for (size_t i = 0; i < quarter; ++i)
            early = std::max(early, glm::length(s[i]));
        for (size_t i = s.size() - quarter - 3; i < s.size() - 3; ++i)
            late = std::max(late, glm::length(s[i]));
        return std::pair{early, late};
    };
    auto [fadedEarly, fadedLate] = amplitudes(true);
    EXPECT_LT(fadedLate, fadedEarly * 0.5f);
    auto [steadyEarly, steadyLate] = amplitudes(false);
    EXPECT_GT(steadyLate, steadyEarly * 0.5f);
}

TEST_F(ShakeTest, RotationShakeTurnsAboutTheStrengthsAxesAndReturnsToTheStart) {
    // A tree hit: a random x and z strength, none about y.
    Transform* t = Make("ShakeTransform");
    const Quaternion start = Quat::Euler(0, 30, 0);
    t->SetLocalRotation(start);
    DO::ShakeRotation(t, 0.4f, Vector3(8, 0, -6), 10, 90, false);
    float farthest = 0;
    for (int i = 0; i < 25; ++i) {
        Tweens::Step(1.0f / 60, 1.0f / 60);
        const Quaternion offset = glm::inverse(start) * t->localRotation();
        const Vector3 e = Quat::ToEuler(offset);
        EXPECT_NEAR(Mathf::DeltaAngle(0, e.y), 0, 0.5f); // no swing about y beyond coupling
        farthest = std::max(farthest, Quat::Angle(start, t->localRotation()));
    }
    EXPECT_GT(farthest, 2.0f);
    ExpectRotation(t->localRotation(), start, 1e-3f);
}

TEST_F(ShakeTest, SwingsAreDrawnFromTheEngineRandomSource) {
    auto path = [&](unsigned seed) {
        Random::InitState(seed);
        Transform* t = Make("A");
        return SamplePositionShake(t, 0.5f, Vector3(1), true);
    };
    EXPECT_EQ(path(7), path(7));
    EXPECT_NE(path(7), path(8));
}

TEST_F(ShakeTest, ShakeOnADestroyedTargetDiesQuietly) {
    GameObject* g = GameObject::Create("Stone");
    Tween shake = DO::ShakePosition(g->transform(), 0.3f, 0.1f);
    Tweens::Step(0.1f, 0.1f);
    DestroyNow(g);
    Tweens::Step(0.1f, 0.1f);
    EXPECT_FALSE(shake.IsActive());
}

} // namespace
} // namespace tween_test
