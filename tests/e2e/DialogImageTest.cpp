// The game's three dialogs as the renderer draws them over a level, in process through the
// offscreen renderer, against golden pictures on the wide desktop screen and on the upright
// phone: the settings dialog, the rating prompt with four stars chosen, and the new axe.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/dialogs/RateUsDialog.h"
#include "framework/persistence/GameSettings.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/DialogMgr.h"
#include "gameplay/core/Requests.h"
#include "platform/engine/Camera.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/ScratchDir.h"
#include "tests/platform/render/ImageCompare.h"

using namespace Orvane;
using engine::render::Renderer;
using Orvane::PersistenceStorage::Storage;

namespace {

class DialogImage : public ::testing::TestWithParam<bool> { // upright phone screen
protected:
    static void SetUpTestSuite() {
        window_ = new engine::DesktopWindow();
        openError_ = window_->Open(1280, 720, true);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(openError_, "") << "no offscreen OpenGL context";
        renderer_ = std::make_unique<Renderer>();
        ASSERT_EQ(renderer_->Init(), "");
        Renderer::SetCurrent(renderer_.get());
        Renderer::InstallFrameSystem();
    }
    void TearDown() override {
        session_.reset();
        dir_.reset();
        Renderer::SetCurrent(nullptr);
        renderer_.reset();
    }
    // The game on a fresh data folder on `level` with weapon tier `tier`, run until it plays.
    void Start(int level, int tier) {
        dir_ = std::make_unique<e2e::ScratchDir>("dialog-image");
        storage::PreferenceStore::Instance().Open(dir_->path());
        Storage::LevelTotal.SetValue(level);
        Storage::PlayerWeaponLevel.SetValue(tier);
        Storage::FirstSaveClean.SetValue(false);
        Storage::V2_CleanSave.SetValue(false);
        storage::PreferenceStore::Instance().Save();
        storage::PreferenceStore::Instance().Close();
        // The renderer draws into a target of the screen's size, whatever the window's.
        session_ = phone() ? std::make_unique<e2e::GameSession>(dir_->path(), 1, 720, 1560)
                           : std::make_unique<e2e::GameSession>(dir_->path());
        session_->Run(2.5);
        ASSERT_TRUE(DialogMgr::Instance());
    }
    static bool phone() { return GetParam(); }
    // The golden's file name: `name`.png, or `name`_phone.png on the phone.
    static std::string Golden(const std::string& name) { return name + (phone() ? "_phone" : "") + ".png"; }
    std::string Shot() {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string base = test;
        for (char& c : base)
            if (c == '/') c = '_';
        const std::string file = (dir_->path() / (base + ".png")).string();
        EXPECT_TRUE(engine::render::WritePngBottomUp(file, renderer_->width(), renderer_->height(),
                                                     renderer_->ReadPixels()));
        return file;
    }
    static inline engine::DesktopWindow* window_ = nullptr;
    static inline std::string openError_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<e2e::ScratchDir> dir_;
    std::unique_ptr<e2e::GameSession> session_;
};

TEST_P(DialogImage, SettingsMatchesItsGolden) {
    Start(0, 0);
    Storage::VibrationEnabled.SetValue(false); // one icon lit, one greyed
    GameSettings::Instance()->SetVibrationEnabled(false);
    GameSettings::Instance()->OpenSettingsDialog();
    session_->Run(1.0);
    rendertest::ExpectMatchesGolden(Shot(), Golden("dialog_settings"));
}

TEST_P(DialogImage, RatingWithFourStarsMatchesItsGolden) {
    Start(1, 0);
    RateUsDialog* d = DialogMgr::Instance()->Create<RateUsDialog>();
    ASSERT_NE(d, nullptr);
    d->RequestShow();
    session_->Run(1.0);
    d->OnStarButtonClicked(3);
    session_->Run(0.2);
    rendertest::ExpectMatchesGolden(Shot(), Golden("dialog_rate_us"));
}

TEST_P(DialogImage, NewAxeMatchesItsGolden) {
    Start(3, 1);
    ASSERT_TRUE(Requests::ShowNewWeaponDialog());
    session_->Run(1.8);
    rendertest::ExpectMatchesGolden(Shot(), Golden("dialog_new_weapon"));
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogImage, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& screen) {
                             return std::string(screen.param ? "Phone" : "Desktop");
                         });

} // namespace
