// The dialogs in the real main scene: the settings button, the new-weapon pickup and the rating
// prompt open their dialogs; two dialogs asked for in one frame show one after the other; and
// while a dialog is up the avatar stands still under a held joystick; and a dialog whose data is
// broken stays shut while the game goes on.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/DialogMgr.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/NewWeaponPickup.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"

using namespace Orvane;
using engine::InputSource;
using Orvane::PersistenceStorage::Storage;

namespace {

class DialogFlow : public ::testing::Test {
protected:
    void TearDown() override {
        session_.reset();
        dir_.reset();
    }
    // The game on a fresh data folder that starts on `level`, run until the level plays.
    void Start(int level, int previousWeaponLevel = -1) {
        dir_ = std::make_unique<e2e::ScratchDir>("dialogs");
        storage::PreferenceStore::Instance().Open(dir_->path());
        Storage::LevelTotal.SetValue(level);
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
        Storage::PreviousWeaponUnlockedLevel.SetValue(previousWeaponLevel);
        storage::PreferenceStore::Instance().Save();
        storage::PreferenceStore::Instance().Close();
        session_ = std::make_unique<e2e::GameSession>(dir_->path());
        session_->Run(2.0);
        ASSERT_TRUE(DialogMgr::Instance()) << "the main scene holds the dialog manager";
    }
    static DialogMgr& Mgr() { return *DialogMgr::Instance().Get(); }
    static BaseDialog* Current() { return Mgr().currentDialog.Get(); }
    // A tap at a screen point: down in one frame, up in the next.
    void Tap(engine::Vector2 at) {
        InputSource::PushMouseMove(at);
        InputSource::PushMouseButton(0, true);
        session_->Frame();
        InputSource::PushMouseButton(0, false);
        session_->Frame();
    }
    // The screen centre of a UI object under `root` (pixels of the 1280 x 720 screen).
    static engine::Vector2 CentreOf(const engine::GameObject& root, const std::string& path) {
        engine::Transform* t = root.transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject()->GetComponent<engine::RectTransform>()->GetRectInCanvas().center()
                 : engine::Vector2(0);
    }
    static engine::GameObject* Root(const std::string& name) {
        for (auto& scene : engine::Engine::Scenes())
            for (engine::GameObject* g : scene->roots())
                if (g->name == name) return g;
        return nullptr;
    }
    std::unique_ptr<e2e::ScratchDir> dir_;
    std::unique_ptr<e2e::GameSession> session_;
};

TEST_F(DialogFlow, TheSettingsButtonOpensTheSettingsDialogAndItsCloseButtonClosesIt) {
    Start(0);
    engine::GameObject* hud = Root("HUD");
    ASSERT_NE(hud, nullptr);
    Tap(CentreOf(*hud, "SettingsButton"));
    ASSERT_TRUE(Mgr().AreThereActiveDialogs);
    auto* settings = dynamic_cast<SettingsDialog*>(Current());
    ASSERT_NE(settings, nullptr);
    session_->Run(0.5);
    Tap(CentreOf(*settings->gameObject(), "Panel/Sound"));
    EXPECT_FALSE(Storage::SoundEnabled.Value());
    session_->Run(0.3);
    Tap(CentreOf(*settings->gameObject(), "Panel/Close"));
    session_->Run(0.3);
    EXPECT_FALSE(Mgr().AreThereActiveDialogs);
}

TEST_F(DialogFlow, TheWeaponPickupRaisesTheTierAndShowsTheNewWeaponDialog) {
    Start(3);
    std::vector<NewWeaponPickup*> pickups;
    for (auto& scene : engine::Engine::Scenes())
        for (engine::GameObject* g : scene->roots())
            if (auto* p = g->GetComponent<NewWeaponPickup>(); p && g->activeInHierarchy())
                pickups.push_back(p);
    ASSERT_EQ(pickups.size(), 1u) << "level 3 places the pickup";
    Character* avatar = PlayerController::Instance()->character.Get();
    ASSERT_NE(avatar, nullptr);
    avatar->agent->Warp(pickups[0]->transform()->position());
    for (int i = 0; i < 30 && !Mgr().AreThereActiveDialogs; ++i)
        session_->Frame();
    ASSERT_TRUE(Mgr().AreThereActiveDialogs);
    auto* dialog = dynamic_cast<NewWeaponDialog*>(Current());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), 1);
    session_->Frame();
    EXPECT_EQ(dialog->title->text, NewWeaponDialog::TITLES[0]);
    EXPECT_EQ(dialog->description->text, NewWeaponDialog::DESCRIPTIONS_AXE[0]);
}

// The HUD's B key: a rating dialog at once when nothing is up, queued behind the one up otherwise.
TEST_F(DialogFlow, TheBKeyOpensTheRatingDialogOrQueuesItBehindTheOneUp) {
    Start(0);
    auto pressB = [this] {
        InputSource::PushKey(engine::KeyCode::B, true);
        session_->Frame();
        InputSource::PushKey(engine::KeyCode::B, false);
        session_->Frame();
    };
    pressB();
    ASSERT_TRUE(Mgr().AreThereActiveDialogs);
    RateUsDialog* first = dynamic_cast<RateUsDialog*>(Current());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Mgr().dialogQueue.empty());
    pressB();
    EXPECT_EQ(Current(), first);
    ASSERT_EQ(Mgr().dialogQueue.size(), 1u);
    EXPECT_NE(dynamic_cast<RateUsDialog*>(Mgr().dialogQueue[0].Get()), nullptr);
}

TEST_F(DialogFlow, TheRatingPromptOpensTheRatingDialogASecondLater) {
    Start(2);
    Storage::WaitingForFirstRateUs.SetValue(false);
    Storage::NextPlaytimeRateUs.SetValue(0);
    GMgr::Instance()->CheckRateUsFromTrigger();
    session_->Run(0.9);
    EXPECT_FALSE(Mgr().AreThereActiveDialogs);
    session_->Run(0.2);
    ASSERT_TRUE(Mgr().AreThereActiveDialogs);
    EXPECT_NE(dynamic_cast<RateUsDialog*>(Current()), nullptr);
}

TEST_F(DialogFlow, TheFirstCompletedLevelOfARunBringsTheRatingDialogASecondIntoTheNext) {
    Start(0);
    e2e::Autopilot pilot;
    engine::GameObject* coverObject = Root("LoadingCover");
    ASSERT_NE(coverObject, nullptr);
    auto* cover = coverObject->GetComponent<WhiteLoadingBackground>();
    double coverLifted = -1, shown = -1;
    // The autopilot plays level 0 to its boat and taps the dialog away as a person would.
    for (int frame = 0; frame < 60 * 400 && shown < 0; ++frame) {
        pilot.Step();
        session_->Frame();
        if (coverLifted < 0 && Storage::LevelTotal.Value() == 1 && !cover->IsShown())
            coverLifted = engine::Time::realtimeSinceStartupAsDouble();
        if (Mgr().AreThereActiveDialogs && dynamic_cast<RateUsDialog*>(Current()))
            shown = engine::Time::realtimeSinceStartupAsDouble();
    }
    ASSERT_GE(coverLifted, 0) << "level 1 loaded";
    ASSERT_GE(shown, 0) << "the rating dialog opened";
    EXPECT_NEAR(shown - coverLifted, 1.0, 0.05);
    EXPECT_FALSE(Storage::WaitingForFirstRateUs.Value());
    EXPECT_GE(Storage::NextPlaytimeRateUs.Value(), 900);
    for (int frame = 0; frame < 60 && Mgr().AreThereActiveDialogs; ++frame) {
        pilot.Step();
        session_->Frame();
    }
    EXPECT_FALSE(Mgr().AreThereActiveDialogs) << "its close button closes it";
    EXPECT_FALSE(Storage::RateUsCompleted.Value());
}

TEST_F(DialogFlow, TwoDialogsAskedForInOneFrameShowOneAfterTheOther) {
    Start(0);
    EXPECT_TRUE(Requests::ShowNewWeaponDialog());
    EXPECT_TRUE(Requests::ShowNewWeaponDialog());
    BaseDialog* first = Current();
    ASSERT_EQ(Mgr().dialogQueue.size(), 1u);
    BaseDialog* second = Mgr().dialogQueue[0].Get();
    session_->Run(1.5); // the Continue button has popped in
    engine::Ref<BaseDialog> firstRef(first);
    Tap(CentreOf(*first->gameObject(), "ButtonWrapper/Pulse/Continue"));
    session_->Run(0.1);
    EXPECT_EQ(firstRef.Get(), nullptr);
    EXPECT_EQ(Current(), second);
    EXPECT_TRUE(second->IsActive());
    EXPECT_TRUE(Requests::DialogsUp());
}

TEST_F(DialogFlow, WhileADialogIsUpTheAvatarStandsStillUnderAHeldJoystick) {
    Start(0);
    Character* avatar = PlayerController::Instance()->character.Get();
    ASSERT_NE(avatar, nullptr);
    // Hold the joystick and push it to the right, as a person walking.
    InputSource::PushMouseMove({640, 200});
    InputSource::PushMouseButton(0, true);
    session_->Frame();
    InputSource::PushMouseMove({720, 200});
    session_->Run(0.5);
    const engine::Vector3 walked = avatar->transform()->position();
    session_->Run(0.3);
    ASSERT_GT(glm::length(avatar->transform()->position() - walked), 0.2f) << "the avatar walks";

    ASSERT_TRUE(Requests::ShowNewWeaponDialog());
    // The steering stops at once; the avatar walks on to the point it was last sent to, then
    // stands for as long as the dialog is up.
    session_->Run(1.0);
    const engine::Vector3 held = avatar->transform()->position();
    session_->Run(1.5);
    EXPECT_LT(glm::length(avatar->transform()->position() - held), 0.01f) << "the dialog holds the avatar";

    Current()->Hide(true);
    session_->Run(0.6);
    EXPECT_GT(glm::length(avatar->transform()->position() - held), 0.2f) << "and lets it go when it closes";
    InputSource::PushMouseButton(0, false);
    session_->Frame();
}

// The game's data with two dialogs broken: the new-weapon template's icon names an object the
// template does not hold, and the constants no longer list the settings template.
class BrokenDialogData : public DialogFlow {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        data_ = std::make_unique<e2e::ScratchDir>("dialogs-data");
        previousRoot_ = engine::Resources::DataRoot();
        fs::copy(previousRoot_, data_->path(), fs::copy_options::recursive);
        Replace("templates/NewWeaponDialog.json", "\"weaponIcon\": \"@Icon/Weapon:Image\"",
                "\"weaponIcon\": \"@Icon/Nowhere:Image\"");
        Replace("const.json", ", \"templates/SettingsDialog\"", "");
        engine::Resources::SetDataRoot(data_->path());
    }
    void TearDown() override {
        DialogFlow::TearDown();
        engine::Resources::SetDataRoot(previousRoot_);
        data_.reset();
    }
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        const std::filesystem::path path = data_->path() / file;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::trunc) << text;
    }
    std::string File(const std::string& rel) const { return (data_->path() / rel).string(); }
    std::unique_ptr<e2e::ScratchDir> data_;
    std::filesystem::path previousRoot_;
};

TEST_F(BrokenDialogData, TheGameGoesOnWithoutTheDialogsThatDoNotLoadAndSaysWhereTheyFail) {
    engine::LogCapture log;
    Start(3);
    Character* avatar = PlayerController::Instance()->character.Get();
    ASSERT_NE(avatar, nullptr);
    // Level 3 opens by showing the pickup; the avatar and the HUD wait for the camera.
    for (int i = 0; i < 60 * 10 && Run::CameraPresenting(); ++i)
        session_->Frame();
    ASSERT_FALSE(Run::CameraPresenting());

    // The pickup still raises the tier; it is told no dialog opened, and none holds the avatar.
    NewWeaponPickup* pickup = nullptr;
    for (auto& scene : engine::Engine::Scenes())
        for (engine::GameObject* g : scene->roots())
            if (auto* p = g->GetComponent<NewWeaponPickup>(); p && g->activeInHierarchy()) pickup = p;
    ASSERT_NE(pickup, nullptr) << "level 3 places the pickup";
    avatar->agent->Warp(pickup->transform()->position());
    for (int i = 0; i < 30 && Storage::PlayerWeaponLevel.Value() == 0; ++i)
        session_->Frame();
    EXPECT_EQ(Storage::PlayerWeaponLevel.Value(), 1);
    EXPECT_FALSE(Mgr().AreThereActiveDialogs);
    EXPECT_FALSE(Requests::ShowNewWeaponDialog());
    EXPECT_TRUE(log.Contains(File("templates/NewWeaponDialog.json"))) << ::testing::PrintToString(log.lines);
    EXPECT_TRUE(log.Contains(R"(object "NewWeaponDialog": field "NewWeaponDialog.weaponIcon")"))
        << "the object path and the field";

    // The settings button opens nothing, and says the constants hold no settings template.
    engine::GameObject* hud = Root("HUD");
    ASSERT_NE(hud, nullptr);
    Tap(CentreOf(*hud, "SettingsButton"));
    EXPECT_FALSE(Mgr().AreThereActiveDialogs);
    EXPECT_FALSE(OpenSettingsDialog());
    const std::string noSettings =
        File("const.json") + R"(: object "Const/dialogs": field "dialogs": no template of SettingsDialog)";
    EXPECT_TRUE(log.Contains(noSettings)) << ::testing::PrintToString(log.lines);

    // The rating dialog, whose template is whole, still opens.
    RateUsDialog* rating = Mgr().Create<RateUsDialog>();
    ASSERT_NE(rating, nullptr);
    rating->RequestShow();
    EXPECT_TRUE(Mgr().AreThereActiveDialogs);
    rating->Hide(true);

    // And the avatar walks under the joystick.
    const engine::Vector3 before = avatar->transform()->position();
    InputSource::PushMouseMove({640, 200});
    InputSource::PushMouseButton(0, true);
    session_->Frame();
    InputSource::PushMouseMove({720, 200});
    session_->Run(1.0);
    EXPECT_GT(glm::length(avatar->transform()->position() - before), 0.2f);
    InputSource::PushMouseButton(0, false);
    session_->Frame();
}

} // namespace
