// Shared set-up of the audio tests: the audio system on the null device, a scene, sources built
// from JSON, and clips made in code.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace audiotest {

using engine::json;

inline std::filesystem::path SourceDir() {
    return WC_SOURCE_DIR;
}

// A clip of `seconds` of a constant level (mono) at `rate`.
inline std::unique_ptr<engine::AudioClip> Tone(const std::string& name, double seconds, int rate = 44100,
                                               float level = 0.5f) {
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    return engine::AudioClip::Create(name, std::vector<float>(frames, level), 1, rate);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterAudioSystem();
        engine::Audio::SetDevice(nullptr);
        engine::Engine::Reset();
        engine::Resources::SetDataRoot(SourceDir() / "data");
        scene_ = engine::Engine::CreateScene("AudioTest");
        engine::Engine::SetActiveScene(scene_);
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Time::SetTimeScale(1);
        engine::Audio::SetDevice(nullptr);
        engine::Resources::SetDataRoot(SourceDir() / "data");
    }
    static engine::NullAudioDevice& Null() { return *engine::Audio::Null(); }
    engine::GameObject* Build(const json& j) {
        engine::GameObject* g = engine::Resources::BuildFromJson(j, *scene_, "test.json");
        engine::Engine::ActivateTree(*g);
        return g;
    }
    // An active object with a source that does not play by itself.
    engine::AudioSource* MakeSource(const std::string& name = "Speaker") {
        engine::GameObject* g = engine::GameObject::Create(name, scene_);
        auto* s = g->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    engine::Scene* scene_ = nullptr;
};

} // namespace audiotest
