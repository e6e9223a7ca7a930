/*
 * Checks that scene data can create the time manager and the settings by type name. The fixture
 * registers the types, the test builds a small object tree from JSON and activates it, and both
 * components must then be reachable through their Instance calls. One frame is run at the end to
 * see the manager drive its timer.
 */
#include "framework/persistence/PersistenceTypes.h"

#include "tests/framework/persistence/TimerTestSupport.h"

#include "framework/persistence/GameSettings.h"
#include "framework/persistence/Storage.h"
#include "framework/persistence/TimeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane {
namespace {

using PersistenceStorage::testing::TimerLog;

// The framework objects of the main scene, in the scene's order: the time manager wakes before the
// objects that subscribe to its timers.
constexpr const char* kMainSceneManagers = R"({
  "name": "Managers",
  "children": [
    {"name": "TimeManager", "components": [{"type": "TimeManager"}]},
    {"name": "GameSettings", "components": [{"type": "GameSettings"}]}
  ]
})";

class PersistenceTypesTest : public PersistenceStorage::testing::TimerTest {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        // Must come before the JSON is built, since components are looked up there by their
        // registered names.
        RegisterPersistenceTypes();
    }
};

TEST_F(PersistenceTypesTest, ScenesNameTheTimeManagerAndTheSettingsByType) {
    RegisterPersistenceTypes(); // a second call changes nothing
    // Stored before the tree is activated, because the settings copy the store on waking. A later
    // write would leave SoundEnabled at its default of true.
    PersistenceStorage::Storage::SoundEnabled.SetValue(false);

    engine::GameObject* root = engine::Resources::BuildFromJson(
        engine::json::parse(kMainSceneManagers), *engine::Engine::ActiveScene(), "scenes/Test");
    engine::Engine::ActivateTree(*root);

    ASSERT_TRUE(TimeManager::Instance());
    ASSERT_TRUE(GameSettings::Instance());
    // Ties the live object to the registry entry that the JSON name leads to.
    EXPECT_EQ(TimeManager::Instance()->Type(), engine::TypeRegistry::Find("TimeManager"));
    EXPECT_EQ(GameSettings::Instance()->Type(), engine::TypeRegistry::Find("GameSettings"));
    EXPECT_NE(TimeManager::Instance()->Timed_Prop_GoldenAxe, nullptr);
    EXPECT_FALSE(GameSettings::Instance()->SoundEnabled());
    EXPECT_TRUE(GameSettings::Instance()->VibrationEnabled());

    const engine::TypeDesc* settings = engine::TypeRegistry::Find("GameSettings");
    EXPECT_NE(settings->FindMethod("OpenSettingsDialog"), nullptr);

    // Attached after activation and before the first frame, yet it still hears the stopped state.
    // The manager therefore reports a timer's state during the first frame, when objects that woke
    // after it have had time to subscribe.
    TimerLog log(*TimeManager::Instance()->Timed_Prop_GoldenAxe);
    Frames(1);
    EXPECT_EQ(log.entries, std::vector<std::string>{"state:off"});
}

} // namespace
} // namespace Orvane
