// Shared set-up of the renderer's tests: the engine, UI and animation types registered, a
// 1280 x 720 screen, the test data folder beside these tests (materials, sprites, scenes), and
// scenes built from small JSON trees.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/anim/Anim.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"
#include "platform/ui/Ui.h"

namespace rendertest {

using engine::json;

inline std::string DataDir() {
    return std::string(WC_SOURCE_DIR) + "/tests/platform/render/data";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::RegisterEngineTypes();
        engine::RegisterUiTypes();
        engine::RegisterAnimSystem();
        engine::Engine::Reset();
        engine::Resources::SetDataRoot(DataDir());
        engine::Assets::Reset();
        engine::Screen::SetSize(1280, 720);
        scene_ = engine::Engine::CreateScene("RenderTest");
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Assets::Reset();
        engine::Screen::SetSize(1280, 720);
    }
    engine::GameObject* Build(const json& j) {
        engine::GameObject* g = engine::Resources::BuildFromJson(j, *scene_, "test.json");
        engine::Engine::ActivateTree(*g);
        return g;
    }
    // A camera 10 units up and back, looking down at the origin at 45 degrees.
    engine::Camera* BuildCamera() {
        return Build({{"name", "Camera"},
                      {"tag", "MainCamera"},
                      {"transform", {{"position", {0, 10, -10}}, {"rotation", {45, 0, 0}}}},
                      {"components", json::array({{{"type", "Camera"}}})}})
            ->GetComponent<engine::Camera>();
    }
    static json MeshOf(const std::string& mesh, const std::string& material = "") {
        json r = {{"type", "MeshRenderer"}, {"mesh", mesh}};
        if (!material.empty()) r["sharedMaterials"] = json::array({"material:" + material});
        return r;
    }
    static json Placed(const std::string& name, engine::Vector3 p, json components,
                       json extra = json::object()) {
        json j = {{"name", name}, {"transform", {{"position", {p.x, p.y, p.z}}}}, {"components", components}};
        for (auto& [k, v] : extra.items())
            j[k] = v;
        return j;
    }
    engine::Scene* scene_ = nullptr;
};

} // namespace rendertest
