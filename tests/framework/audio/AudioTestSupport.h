// Shared set-up of the sound and haptics tests: the engine with the audio system on the null
// device, the framework's types, a preference store in memory, the settings object and a sound
// manager built from JSON as the game scene holds it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "framework/audio/AudioManager.h"
#include "framework/persistence/GameSettings.h"
#include "framework/persistence/PersistenceTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Haptics.h"
#include "platform/audio/SoundRequests.h"
#include "platform/engine/Types.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace audiotest {

using engine::json;

// The sound manager's object as the game scene writes it: the four sources as children, the
// collect and deliver sources with their clips.
inline json ManagerJson() {
    return json::parse(R"({
      "name": "AudioManager",
      "components": [{"type": "AudioManager",
                      "musicAudioSource": "@Music:AudioSource",
                      "fxAudioSource": "@FX:AudioSource",
                      "collectAudioSource": "@Collect:AudioSource",
                      "deliverAudioSource": "@Deliver:AudioSource"}],
      "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "playOnAwake": false}]},
        {"name": "FX", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "Collect", "components": [{"type": "AudioSource", "clip": "clip:Sounds/FX/COLLECT",
                                             "playOnAwake": false}]},
        {"name": "Deliver", "components": [{"type": "AudioSource", "clip": "clip:Sounds/FX/DELIVER",
                                             "playOnAwake": false}]}
      ]})");
}

class SoundTest : public frameworktest::FrameworkTest {
protected:
    void SetUp() override {
        storage::PreferenceStore::Instance().OpenInMemory();
        FrameworkTest::SetUp();
        engine::RegisterAudioSystem();
        engine::Audio::SetDevice(nullptr);
        engine::Haptics::SetDevice(nullptr);
        engine::SoundRequests::SetLog(std::make_unique<engine::RecordingSoundRequests>());
        Orvane::RegisterPersistenceTypes();
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        storage::PreferenceStore::Instance().DeleteAll();
    }

    // The settings object, awake, with its two switches.
    Orvane::GameSettings* Settings(bool sound = true, bool vibration = true) {
        auto* s =
            Build(json{{"name", "GameSettings"}, {"components", json::array({{{"type", "GameSettings"}}})}})
                ->GetComponent<Orvane::GameSettings>();
        s->SetSoundEnabled(sound);
        s->SetVibrationEnabled(vibration);
        return s;
    }
    Orvane::AudioManager* Manager(const json& j = ManagerJson()) {
        return Build(j)->GetComponent<Orvane::AudioManager>();
    }

    static engine::NullAudioDevice& Null() { return *engine::Audio::Null(); }
    static const std::deque<engine::SoundRequest>& Requests() {
        return engine::SoundRequests::Recorder()->Requests();
    }
    static const std::deque<engine::RecordingHaptics::Event>& Haptics() {
        return engine::Haptics::Recorder()->Events();
    }
    // One-shots started on the null device so far, in order, by clip name.
    static std::vector<engine::NullAudioDevice::PlayRecord> OneShots() {
        std::vector<engine::NullAudioDevice::PlayRecord> out;
        for (const auto& r : Null().History())
            if (r.oneShot) out.push_back(r);
        return out;
    }
};

} // namespace audiotest
