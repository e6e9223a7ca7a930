// The app as a person launches it, in the headless host: the first scene, the second scene with
// its terms alert answered by the input script, then the game scene with a playable level 0.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Registration.h"
#include "framework/base/Logs.h"
#include "framework/boot/InitialScript.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/devtools/DeveloperTools.h"
#include "framework/persistence/Storage.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/host/HeadlessHost.h"
#include "platform/input/InputScript.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/NativeAlert.h"
#include "tests/e2e/support/GameSession.h"

namespace {

namespace fs = std::filesystem;
using Orvane::LoadingCanvas;
using Orvane::PersistenceStorage::Storage;

struct Progress {
    float time;
    float value;
    std::string scene; // the active scene when the value was asked
};

class StartupScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("wc-startup-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::HostSession::onStart = woodcutter::StartGame;
    }
    void TearDown() override {
        LoadingCanvas::onProgress = nullptr;
        engine::Debug::logEnabled = true;
        Orvane::Logs::DEBUG = false;
        fs::remove_all(dir);
    }

    // One launch: the host's session on the data folder, `seconds` of frames, the scenes that
    // became active in order, and the bar's progress as asked.
    void Launch(const std::string& script, double seconds) {
        engine::HostOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        o.seed = 1;
        if (!script.empty()) {
            std::ofstream(dir / "input.txt") << script;
            o.scriptFile = (dir / "input.txt").string();
        }
        engine::Screen::SetSize(1280, 720);
        scenes.clear();
        progress.clear();
        LoadingCanvas::onProgress = [this](float p) {
            const engine::Scene* s = engine::SceneManager::GetActiveScene();
            progress.push_back({engine::Time::time(), p, s ? s->name : std::string()});
        };
        ASSERT_EQ(engine::HostSession::Begin(o), "");
        if (LoadingCanvas* bar = LoadingCanvas::Instance().Get()) fillAtCreation = bar->fill->fillAmount;
        Note();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine::Engine::Tick(1.0 / 60.0);
            engine::HostSession::AnswerAlerts();
            Note();
            if (i == 0) frameOneTime = engine::Time::time();
        }
    }
    void End() {
        engine::HostOptions o;
        engine::HostSession::End(o);
        LoadingCanvas::onProgress = nullptr;
    }
    void Note() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        if (s && (scenes.empty() || scenes.back() != s->name)) scenes.push_back(s->name);
    }
    // The progress values asked between two game times.
    std::vector<float> Between(float from, float to) const {
        std::vector<float> v;
        for (const Progress& p : progress)
            if (p.time >= from && p.time <= to) v.push_back(p.value);
        return v;
    }

    fs::path dir;
    std::vector<std::string> scenes;
    std::vector<Progress> progress;
    float frameOneTime = 0;
    float fillAtCreation = -1;
};

TEST_F(StartupScenesTest, AFreshInstallRunsTheThreeScenesAnswersTheTermsAndPlaysLevelZero) {
    Launch("{\"t\": 0, \"alert\": \"positive\"}\n", 12);
    ASSERT_EQ(scenes,
              (std::vector<std::string>{"Orvane_StartScene", "Orvane_SecondScene", "Orvane_MainScene"}));

    // The bar at the moments start-up names: 0 when it is made, 0.1 in the first scene's first
    // frame, 0.2 once the resolution step is over (0.1 s on, the display confirming within
    // frames), then every frame of the second scene's load 0.2 + 0.2 x min(t, 5) / 5 and every
    // 0.1 s and a frame of the game scene's load 0.4 + 0.5 x min(t, 7) / 7, t from the start of
    // each load; the second scene goes before its sequence could ask for 1.
    EXPECT_FLOAT_EQ(fillAtCreation, 0.0f);
    ASSERT_GE(progress.size(), 4u);
    EXPECT_FLOAT_EQ(progress[0].value, 0.1f);
    EXPECT_NEAR(progress[0].time, frameOneTime, 1e-4f);
    EXPECT_EQ(progress[1].value, 0.2f);
    EXPECT_GE(progress[1].time, progress[0].time + 0.1f - 1e-4f);
    EXPECT_LE(progress[1].time, progress[0].time + 0.1f + 4.0f / 60.0f);
    const Progress* secondLoad = nullptr;
    const Progress* gameLoad = nullptr;
    size_t secondCount = 0, gameCount = 0;
    float lastGameTime = -1;
    for (size_t i = 2; i < progress.size(); ++i) {
        const Progress& p = progress[i];
        if (p.scene == "Orvane_StartScene") {
            if (!secondLoad) {
                secondLoad = &p;
                // The load starts one frame after it is asked for.
                EXPECT_NEAR(p.time, progress[1].time + 1.0f / 60.0f, 1e-4f);
            }
            const float t = p.time - secondLoad->time;
            EXPECT_NEAR(p.value, 0.2f + 0.2f * std::min(t, 5.0f) / 5.0f, 1e-5f) << "at " << p.time;
            ++secondCount;
        } else {
            ASSERT_EQ(p.scene, "Orvane_SecondScene") << "at " << p.time;
            if (!gameLoad) gameLoad = &p;
            const float t = p.time - gameLoad->time;
            EXPECT_NEAR(p.value, 0.4f + 0.5f * std::min(t, 7.0f) / 7.0f, 1e-5f) << "at " << p.time;
            if (lastGameTime >= 0) {
                EXPECT_NEAR(p.time - lastGameTime, 0.1f + 1.0f / 60.0f, 1.5f / 60.0f);
            }
            lastGameTime = p.time;
            ++gameCount;
        }
    }
    EXPECT_GE(secondCount, 1u);
    EXPECT_GE(gameCount, 1u);
    ASSERT_NE(gameLoad, nullptr);
    // The game scene's load waits for the second scene's 0.2 s, then its 0.6 s after the services.
    EXPECT_GE(gameLoad->time - secondLoad->time, 0.8f);
    EXPECT_LT(progress.back().value, 1.0f);
    // The game manager removed the bar when the game scene woke.
    EXPECT_EQ(LoadingCanvas::Instance().Get(), nullptr);

    // The terms alert, once, as the platform shows it; answered by the script.
    const auto& shown = engine::NativeAlert::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Notice");
    EXPECT_EQ(shown[0].message, "Tap OK to accept our Terms of Service and Privacy Policy");
    EXPECT_EQ(shown[0].positiveLabel, "OK");
    EXPECT_EQ(shown[0].neutralLabel, "ToS & Privacy Policy  ");
    EXPECT_FALSE(shown[0].cancelable);
    EXPECT_FALSE(engine::NativeAlert::IsShowing());

    // The install's identity, stored once.
    EXPECT_TRUE(Storage::AreTermsAccepted.Value());
    EXPECT_TRUE(Storage::IDFA_Accepted.Value());
    const std::string userId = Storage::UserId.Value();
    const std::string installed = Storage::USInstallationDate.Value();
    EXPECT_TRUE(Orvane::InitialScript::IsGuid(userId)) << userId;
    EXPECT_TRUE(Orvane::InitialScript::IsInstallDate(installed)) << installed;
    // A display 1280 wide draws at 70 % of it.
    EXPECT_EQ(engine::Screen::width(), 896);
    EXPECT_EQ(engine::Screen::height(), 504);
    EXPECT_FALSE(Orvane::DeveloperTools::DebugMode);

    // Level 0 is up and running.
    EXPECT_TRUE(Orvane::Run::GameRunning());
    EXPECT_EQ(Orvane::Run::CurrentLevelNumber(), 0);
    End();

    // The second launch: no alert, the identity untouched, the game scene again.
    Launch("", 10);
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"Orvane_StartScene", "Orvane_SecondScene", "Orvane_MainScene"}));
    EXPECT_TRUE(engine::NativeAlert::Shown().empty());
    EXPECT_EQ(Storage::UserId.Value(), userId);
    EXPECT_EQ(Storage::USInstallationDate.Value(), installed);
    EXPECT_TRUE(Orvane::Run::GameRunning());
    End();
}

TEST_F(StartupScenesTest, WithoutAnAnswerTheAlertStaysOpenAndTheGameSceneNeverLoads) {
    Launch("", 15);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Orvane_StartScene", "Orvane_SecondScene"}));
    EXPECT_TRUE(engine::NativeAlert::IsShowing());
    EXPECT_FALSE(Storage::AreTermsAccepted.Value());
    EXPECT_TRUE(Storage::UserId.Value().empty());
    // The bar rests where the second scene's load left it.
    ASSERT_FALSE(progress.empty());
    EXPECT_LE(progress.back().value, 0.4f);
    End();
}

TEST_F(StartupScenesTest, TheNeutralButtonOpensTheTermsPageAndAsksAgain) {
    engine::Application::openedUrls.clear();
    Launch("{\"t\": 0, \"alert\": \"neutral\"}\n{\"t\": 0, \"alert\": \"neutral\"}\n{\"t\": 0, \"alert\": "
           "\"positive\"}\n",
           12);
    EXPECT_EQ(engine::NativeAlert::Shown().size(), 3u);
    EXPECT_EQ(engine::Application::openedUrls.size(), 2u);
    EXPECT_TRUE(Storage::AreTermsAccepted.Value());
    EXPECT_EQ(scenes.back(), "Orvane_MainScene");
    End();
}

// The toasts the game asks for show on the game scene's toast object, one replacing the other.
TEST_F(StartupScenesTest, TheGamesToastsShowOnTheGameScene) {
    e2e::GameSession game(dir);
    game.Run(1);
    engine::GameObject* toast = nullptr;
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene()->roots())
        if (root->name == "Toasts") toast = root->transform()->Find("Message")->gameObject();
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->activeSelf());
    for (const char* text : {"Ad is loading. Please try again", "There is no internet connection!"}) {
        Orvane::Requests::ShowToast(text, 0.5f, 0.5f);
        game.Run(0.5);
        EXPECT_TRUE(toast->activeSelf()) << text;
        EXPECT_EQ(toast->GetComponent<engine::Text>()->text, text);
        EXPECT_NEAR(toast->transform()->position().x, engine::Screen::width() * 0.5f, 1e-3f) << text;
    }
    game.Run(3);
    EXPECT_FALSE(toast->activeSelf());
}

} // namespace
