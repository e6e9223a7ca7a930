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
#include "tests/e2e/support/ImageScreen.h"
#include "tests/platform/render/ImageCompare.h"

using namespace Orvane;
using Orvane::PersistenceStorage::Storage;

namespace {

class DialogImage : public e2e::ImageScreen {
protected:
    // The game on a fresh data folder on `level` with weapon tier `tier`, run until it plays.
    void Start(int level, int tier) {
        StartGame("dialog-image", level, [tier] { Storage::PlayerWeaponLevel.SetValue(tier); });
        ASSERT_TRUE(DialogMgr::Instance());
    }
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
