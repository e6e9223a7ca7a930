// Shared set-up of the navigation component tests: a fresh engine with the engine, physics and
// navigation types, and small scenes built from JSON fixtures.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Physics.h"

namespace navscene {

using namespace engine;

inline constexpr int kGroundLayer = 12;
inline constexpr int kGroundMask = 1 << kGroundLayer;
inline constexpr double kFrame = 1.0 / 60.0;

class NavSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Assets::RegisterEngineTypes();
        RegisterPhysicsTypes();
        RegisterNavTypes();
        scene_ = Engine::CreateScene("Test");
    }
    void TearDown() override { Engine::Reset(); }

    // Builds one object tree from JSON text and wakes it.
    GameObject* Build(const std::string& text) {
        GameObject* g = Resources::BuildFromJson(json::parse(text), *scene_, "fixture");
        Engine::ActivateTree(*g);
        return g;
    }
    static GameObject* Find(GameObject* root, const char* path) {
        Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Engine::Tick(kFrame);
    }
    // True when the mesh has a point within 0.3 m of p (the ground's height included).
    static bool OnMesh(Vector3 p) {
        nav::NavMeshHit hit;
        return nav::NavWorld::Instance().SamplePosition(p, 0.3f, nav::AllAreas, hit);
    }

    Scene* scene_ = nullptr;
};

// A 24 m square of walkable ground (a box whose top face lies at y = 0) under a surface, with the
// children given; tiles of 8 m.
inline std::string Level(const std::string& children = "") {
    return R"({"name": "Level", "components": [{"type": "NavMeshSurface", "walkableLayers": )" +
           std::to_string(kGroundMask) + R"(}],
      "children": [
        {"name": "Ground", "layer": )" +
           std::to_string(kGroundLayer) +
           R"(, "transform": {"position": [12, -0.1, 12], "scale": [24, 0.2, 24]},
         "components": [{"type": "MeshRenderer", "mesh": "Box"}]})" +
           (children.empty() ? "" : ", " + children) + "]}";
}

} // namespace navscene
