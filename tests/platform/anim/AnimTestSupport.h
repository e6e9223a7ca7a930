// Shared set-up of the animation tests: a scene, objects built from JSON, and a recorder whose
// data-callable method logs the clip events that reach it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/Anim.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace animtest {

using engine::json;

// One list for the whole program: the static inside an inline function is shared by every file
// that includes this header. It outlives each fixture, so AnimTest empties it before and after a
// test.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public engine::Behaviour {
public:
    // Event arguments from the JSON arrive as parameters, so "args": ["mid"] adds "mid" to the
    // log.
    void Tick(std::string what) { Log().push_back(what); }
    static void Describe(engine::TypeBuilder<Recorder>& t) { t.Method("Tick", &Recorder::Tick); }
};

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterAnimSystem();
        engine::RegisterType<Recorder, engine::Behaviour>("Recorder");
        engine::Engine::Reset();
        scene_ = engine::Engine::CreateScene("AnimTest");
        Log().clear();
    }
    void TearDown() override {
        engine::Engine::Reset();
        // The time scale is global, and tests that pause the game leave it at 0.
        engine::Time::SetTimeScale(1);
        Log().clear();
    }
    engine::GameObject* Build(const json& j) {
        engine::GameObject* g = engine::Resources::BuildFromJson(j, *scene_, "test.json");
        engine::Engine::ActivateTree(*g);
        return g;
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
    engine::Scene* scene_ = nullptr;
};

} // namespace animtest
