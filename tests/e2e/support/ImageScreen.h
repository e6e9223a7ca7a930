// A picture test of the running game drawn in process: one offscreen OpenGL window for the
// suite, a renderer for each test, the game on a fresh data folder, and the frame written as a
// PNG to compare with a golden picture. The test's parameter says whether the screen is the
// upright phone's (720 x 1560) or the wide desktop's (1280 x 720).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/DesktopHost.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"
#include "tests/e2e/support/ScratchDir.h"

namespace e2e {

class ImageScreen : public ::testing::TestWithParam<bool> {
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
        renderer_ = std::make_unique<engine::render::Renderer>();
        ASSERT_EQ(renderer_->Init(), "");
        engine::render::Renderer::SetCurrent(renderer_.get());
        engine::render::Renderer::InstallFrameSystem();
    }
    void TearDown() override {
        session_.reset();
        dir_.reset();
        engine::render::Renderer::SetCurrent(nullptr);
        renderer_.reset();
    }
    // The game on a fresh data folder named after `folder` that starts on `level`, past its
    // one-time wipes; `prefs` sets more stored values before the game opens the folder. The game
    // then runs 2.5 s, until it plays.
    void StartGame(const std::string& folder, int level, const std::function<void()>& prefs = {}) {
        dir_ = std::make_unique<ScratchDir>(folder);
        WriteStartLevel(dir_->path(), level);
        if (prefs) {
            storage::PreferenceStore::Instance().Open(dir_->path());
            prefs();
            storage::PreferenceStore::Instance().Save();
            storage::PreferenceStore::Instance().Close();
        }
        // The renderer draws into a target of the screen's size, whatever the window's.
        session_ = phone() ? std::make_unique<GameSession>(dir_->path(), 1, 720, 1560)
                           : std::make_unique<GameSession>(dir_->path());
        session_->Run(2.5);
    }
    static bool phone() { return GetParam(); }
    // The golden's file name: `name`.png, or `name`_phone.png on the phone.
    static std::string Golden(const std::string& name) { return name + (phone() ? "_phone" : "") + ".png"; }
    // The frame as it stands, written as a PNG named after the test; returns the file's path.
    std::string Shot() {
        std::string base = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : base)
            if (c == '/') c = '_';
        const std::string file = (dir_->path() / (base + ".png")).string();
        EXPECT_TRUE(engine::render::WritePngBottomUp(file, renderer_->width(), renderer_->height(),
                                                     renderer_->ReadPixels()));
        return file;
    }

    static inline engine::DesktopWindow* window_ = nullptr;
    static inline std::string openError_;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<ScratchDir> dir_;
    std::unique_ptr<GameSession> session_;
};

} // namespace e2e
