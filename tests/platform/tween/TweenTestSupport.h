// Shared set-up of the tween tests: a fresh engine and pool per case, transforms to move, and
// helpers that step the pool directly.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/DO.h"

namespace tween_test {

using namespace engine;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Tweens::Reset();
        Engine::CreateScene("Test");
        Random::InitState(1234);
    }
    void TearDown() override {
        Tweens::Reset();
        Engine::Reset();
    }

    static Transform* Make(const std::string& name, const Vector3& position = Vector3(0)) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(position);
        return g->transform();
    }
    // Steps the pool `times` times by `dt` seconds of game and unscaled time alike.
    static void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i)
            Tweens::Step(dt, dt);
    }
    // Destroys the object and runs a frame of zero time so that it is really gone.
    static void DestroyNow(GameObject* g) {
        Engine::Destroy(g);
        Engine::Tick(0.0);
    }
};

inline void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The same rotation, whichever sign the quaternion has.
inline void ExpectRotation(const Quaternion& actual, const Quaternion& expected, float tolDegrees = 0.05f) {
    EXPECT_LT(Quat::Angle(actual, expected), tolDegrees);
}

} // namespace tween_test
