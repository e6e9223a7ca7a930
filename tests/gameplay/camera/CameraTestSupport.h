// Shared set-up of the camera and decor tests: the gameplay test world with physics (triggers),
// tweens and animation, the game's camera, player and game-manager types, and the fixtures of
// this folder: a camera rig that follows an avatar, with a game manager that does not run its
// level flow, and a popup with two visitors.
#pragma once

#include <gtest/gtest.h>

#include "tests/gameplay/support/GameplayTestSupport.h"

#include "framework/input/InputTypes.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ItemsTypes.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerTypes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

namespace cameratest {

using namespace engine;
using gameplaytest::kFrame;
using gameplaytest::SourceDir;
using Orvane::CameraFollow;

inline std::filesystem::path FixtureDir() {
    return SourceDir() / "tests/gameplay/camera/data";
}

// |a - b| along every axis, for EXPECT_* messages that name the axis.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance,
                       const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " (x)";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " (y)";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " (z)";
}

// The angle in degrees between two rotations.
inline float AngleBetween(const Quaternion& a, const Quaternion& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

class CameraTest : public gameplaytest::GameplayTest {
protected:
    void RegisterTypes() override {
        Orvane::RegisterInputTypes();
        Orvane::RegisterGameTypes();
        Orvane::RegisterItemsTypes();
        Orvane::RegisterPlayerTypes();
        Orvane::RegisterCameraTypes();
    }
    void SetUp() override {
        StartWorld({.dataRoot = SourceDir() / "data",
                    .seed = 20261226u,
                    .saveFile = true,
                    .linuxPlayer = true,
                    .physics = true,
                    .nav = true,
                    .tween = true,
                    .anim = true,
                    .ui = true});
    }
    void TearDown() override { EndWorld(); }

    static GameObject* LoadFixture(const std::string& name) { return LoadFixtureFrom(FixtureDir(), name); }
};

// The camera rig over the avatar, as the main scene has it: offset (0, 14, -10), smoothing 0.1.
class CameraRigTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        rig_ = LoadFixture("Rig");
        camera_ = Find(rig_, "Main Camera")->GetComponent<CameraFollow>();
        avatar_ = Find(rig_, "Avatar")->transform();
    }
    Vector3 CameraPosition() const { return camera_->transform()->position(); }

    GameObject* rig_ = nullptr;
    CameraFollow* camera_ = nullptr;
    Transform* avatar_ = nullptr;
};

} // namespace cameratest
