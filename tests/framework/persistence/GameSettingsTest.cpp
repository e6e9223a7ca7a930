/*
 * Checks the component that keeps an in-memory copy of the sound and vibration settings. The copy
 * is taken from the store when the component wakes, so each test prepares the store first and
 * wakes the component afterwards. From then on the store and the copy change independently.
 */
#include "framework/persistence/GameSettings.h"

#include "tests/framework/persistence/PersistenceTestSupport.h"

#include "framework/persistence/PersistenceTypes.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Types.h"

#include <gtest/gtest.h>

#include <optional>

namespace Orvane {
namespace {

using PersistenceStorage::Storage;

class GameSettingsTest : public PersistenceStorage::testing::StoreTest {
protected:
    void SetUp() override {
        // The base class opens the empty store; without this call the settings of an earlier test
        // could leak in.
        StoreTest::SetUp();
        engine::Engine::Reset();
        engine::Engine::CreateScene("Test");
        RegisterPersistenceTypes();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // The settings are already loaded when this returns, so stored values must be in place before
    // the call.
    static GameSettings* Wake() {
        return engine::GameObject::Create("GameSettings")->AddComponent<GameSettings>();
    }
};

TEST_F(GameSettingsTest, MirrorsTheStoredSettingsWhenItWakes) {
    struct Case {
        std::optional<int> sound;
        std::optional<int> vibration;
        bool soundEnabled;
        bool vibrationEnabled;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true}, // a fresh install has both on
        {0, 1, false, true},
        {1, 0, true, false},
        {2, -1, false, false}, // anything but 1 is off
    };
    for (const Case& c : cases) {
        // Clears the previous row's keys, so that an unset value is really absent and not left
        // over.
        store.DeleteAll();
        if (c.sound) store.SetInt("sound_enabled", *c.sound);
        if (c.vibration) store.SetInt("vibration_enabled", *c.vibration);

        GameSettings* settings = Wake();

        EXPECT_EQ(settings->SoundEnabled(), c.soundEnabled) << "stored " << c.sound.value_or(-99);
        EXPECT_EQ(settings->VibrationEnabled(), c.vibrationEnabled) << "stored " << c.vibration.value_or(-99);
        // Loading happens only on waking, so the next row needs a new component in a new scene.
        engine::Engine::Reset();
        engine::Engine::CreateScene("Test");
    }
}

TEST_F(GameSettingsTest, TheMirrorIsLoadedOnceAndWrittenOnlyInMemory) {
    GameSettings* settings = Wake();
    EXPECT_EQ(GameSettings::Instance().Get(), settings);

    // The default is on and the component woke on an empty store, so a copy that followed the
    // store would now read false.
    Storage::SoundEnabled.SetValue(false);
    EXPECT_TRUE(settings->SoundEnabled()) << "later store writes do not reach the mirror";

    settings->SetVibrationEnabled(false);
    EXPECT_FALSE(settings->VibrationEnabled());
    // The setter leaves the store alone: the key is still absent and reads its default of true.
    EXPECT_TRUE(Storage::VibrationEnabled.Value()) << "the settings dialog writes the store itself";
}

TEST_F(GameSettingsTest, OpenSettingsDialogIsCallableFromDataAndChangesNothingYet) {
    GameSettings* settings = Wake();
    const size_t objects = engine::Engine::ObjectCount();

    // A true result shows that the method can be reached by its name with an empty argument list,
    // as scene data would call it.
    EXPECT_TRUE(engine::InvokeMethod(*settings, "OpenSettingsDialog", engine::json::array()));

    // An unchanged object count shows that no dialog object was created.
    EXPECT_EQ(engine::Engine::ObjectCount(), objects);
    EXPECT_TRUE(settings->SoundEnabled());
    EXPECT_TRUE(settings->VibrationEnabled());
}

} // namespace
} // namespace Orvane
