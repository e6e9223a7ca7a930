// The game's three dialogs as their templates in data/ build them: the new-weapon texts and
// pop-ins, the rating prompt's stars and Rate button, the settings switches; and the templates
// that the dialog manager refuses.
#include <algorithm>

#include "../ui/DialogTestSupport.h"
#include "framework/base/OrvaneConstants.h"
#include "framework/constants/Const.h"
#include "framework/dialogs/DialogCalls.h"
#include "framework/dialogs/NewWeaponDialog.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/dialogs/SettingsDialog.h"
#include "framework/dialogs/UnusedDialogs.h"
#include "framework/persistence/GameSettings.h"
#include "framework/persistence/PersistenceTypes.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/ButtonBaseEventTrigger.h"
#include "framework/utils/MathUtils.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "tests/framework/audio/AudioTestSupport.h"

namespace dialogtest {
namespace {

using Orvane::GameSettings;
using Orvane::NewWeaponDialog;
using Orvane::RateUsDialog;
using Orvane::SettingsDialog;
using Orvane::PersistenceStorage::Storage;
namespace Calls = Orvane::DialogCalls;

// What the dialogs asked of the analytics side.
struct Heard {
    // One string per event: the name, then " key=value" for each parameter, such as "rate_us
    // show_reason=after_tutorial rate_result=5".
    std::vector<std::string> events;
};

// Runs the dialogs against the game's own data and turns their side effects into plain records:
// analytics lines in heard_, sounds and haptics through Sounds() and Taps(), web pages in
// Application::openedUrls. Most of that state is global, so SetUp replaces or clears it and
// TearDown undoes the parts that would outlive the fixture.
class GameDialogsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Orvane::RegisterPersistenceTypes();
        // settings_ points into the built object and does not own it. The settings test needs this
        // component both to open the dialog and to compare its in-memory switches with the store.
        settings_ =
            Build(json::parse(R"({"name": "GameSettings", "components": [{"type": "GameSettings"}]})"))
                ->GetComponent<GameSettings>();
        // The sounds and haptics reach the scene's sound manager and the haptics layer, whose
        // records the tests read.
        engine::RegisterAudioSystem();
        // With no device behind them, sounds and haptics are judged by their records alone. The
        // sound log is new for each test, so an exact comparison such as the one on
        // WEAPON_UNLOCKED does not pick up requests from an earlier test.
        engine::Audio::SetDevice(nullptr);
        engine::Haptics::SetDevice(nullptr);
        engine::SoundRequests::SetLog(std::make_unique<engine::RecordingSoundRequests>());
        // A folder of bad templates has no sounds and no manager.
        if (std::filesystem::exists(DataRoot() / "Sounds/FX/COLLECT.wav")) Build(audiotest::ManagerJson());
        // The lambda holds this fixture's address, so it must not stay installed after the test;
        // TearDown sets sendEvent back to null. A parameter is written as an int if it holds one
        // and is otherwise read as a string, so a third type in EventParams would need its own
        // branch here.
        Calls::sendEvent = [this](const std::string& name, const Calls::EventParams& params) {
            std::string line = name;
            for (auto& [key, value] : params)
                line += " " + key + "=" +
                        (std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                            : std::get<std::string>(value));
            heard_.events.push_back(line);
        };
        // The list is static and would otherwise carry pages opened by an earlier test into the
        // counts below.
        Application::openedUrls.clear();
    }
    void TearDown() override {
        // Both resets come before the base teardown: the hook still points at this object, and the
        // rating test leaves the platform at whatever its last case set.
        Calls::sendEvent = nullptr;
        Application::platform = "LinuxPlayer";
        DialogTest::TearDown();
    }
    // The real templates are read here, so WriteData has nothing to write. BadGameDialogTest
    // overrides both to work from a folder of its own.
    std::filesystem::path DataRoot() const override { return frameworktest::GameData(); }
    void WriteData() override {}

    // A click on the dialog's button at `path`: press and release through its trigger.
    static void Click(BaseDialog* dialog, const std::string& path) {
        // A failed ASSERT leaves Click but not the calling test, which goes on without the click
        // having happened. The path in the message tells which button was not found.
        Transform* t = dialog->transform()->Find(path);
        ASSERT_NE(t, nullptr) << path;
        auto* trigger = t->gameObject()->GetComponent<Orvane::ButtonBaseEventTrigger>();
        ASSERT_NE(trigger, nullptr) << path;
        PointerEventData data;
        // Press and release arrive with no frame between them, so what a test reads straight after
        // Click is what the handlers did at once, before any step of the game loop.
        trigger->OnPointerEvent(EventTriggerType::PointerDown, data);
        trigger->OnPointerEvent(EventTriggerType::PointerUp, data);
    }
    template <typename T>
    T* Show() {
        // ASSERT cannot be used in a function that returns a value, so a failed creation is
        // reported by EXPECT and handed back as null. RequestShow only starts the showing; the
        // entry needs frames to run, which is left to the caller.
        T* d = mgr_->Create<T>();
        EXPECT_NE(d, nullptr);
        if (d) d->RequestShow();
        return d;
    }

    // The sound requests so far, as "TYPE volume pitch outcome".
    static std::vector<std::string> Sounds() {
        // std::to_string gives a float six decimals, hence "1.000000" in the expected text.
        std::vector<std::string> out;
        for (const auto& r : engine::SoundRequests::Recorder()->Requests())
            out.push_back(r.type + " " + std::to_string(r.volume) + " " + std::to_string(r.pitch) + " " +
                          engine::EnumToString(r.outcome));
        return out;
    }
    // The game times of the transient haptics so far.
    static std::vector<float> Taps() {
        // Continuous haptics are left out, so the size of the result is the number of single taps.
        // The times become float to be compared with Time::time().
        std::vector<float> out;
        for (const auto& e : engine::Haptics::Recorder()->Events())
            if (e.transient) out.push_back(static_cast<float>(e.time));
        return out;
    }

    GameSettings* settings_ = nullptr;
    Heard heard_;
};

// The stored level picks the tool and the stored tier picks its grade. Level 7 still gives an axe
// and level 8 a pick; tier 2 gives sprite number 1, and tiers 0 and 1 both give number 0, so a
// tier below the first shows the first upgrade's texts.
TEST_F(GameDialogsTest, TheNewWeaponDialogShowsTheTierThePlayerHasJustReached) {
    struct Case {
        int level, tier;
        const char* title;
        const char* description;
        const char* sprite;
    };
    const Case cases[] = {
        {7, 1, "新斧子解锁", "- 增加 200% 木头\n- 攻击速度 +100%", "axe_0"},
        {7, 2, "新斧子解锁", "- 增加 300% 木头\n- 攻击速度 +250%", "axe_1"},
        {3, 0, "新斧子解锁", "- 增加 200% 木头\n- 攻击速度 +100%", "axe_0"},
        {8, 1, "新拾取已解锁", "- 增加 200% 石头\n- 攻击速度 +100%", "pick_0"},
        {13, 2, "新拾取已解锁", "- 增加 300% 石头\n- 攻击速度 +250%", "pick_1"},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.tier));
        // Both values are stored before the dialog is made, so the case holds whether they are
        // read on creation or on showing.
        Storage::LevelTotal.SetValue(c.level);
        Storage::PlayerWeaponLevel.SetValue(c.tier);
        NewWeaponDialog* d = Show<NewWeaponDialog>();
        ASSERT_NE(d, nullptr);
        Frames(1);
        EXPECT_EQ(d->title->text, c.title);
        EXPECT_EQ(d->description->text, c.description);
        // The name is read through the sprite on the next line, so a missing sprite has to stop
        // the test here.
        ASSERT_NE(d->weaponIcon->sprite.Get(), nullptr);
        EXPECT_EQ(d->weaponIcon->sprite->name, c.sprite);
        // The next case asks for a new dialog without a frame in between, so this one is hidden
        // with true instead of the false that plays the exit in the motion test.
        d->Hide(true);
    }
}

TEST_F(GameDialogsTest, TheNewWeaponPartsPopInOneAfterAnotherWithAHapticEach) {
    Frames(6);
    NewWeaponDialog* d = Show<NewWeaponDialog>();
    // The elements' places are noted before the first frame, because the entry step moves them.
    // They are the places laid out in the template and so the targets the pop-ins must come back
    // to.
    ASSERT_EQ(d->animatedElements1.size(), 4u);
    std::vector<Vector3> places;
    for (auto& e : d->animatedElements1)
        places.push_back(e->transform()->localPosition());
    Frames(1);
    const float entryStart = Time::time(); // the entry-started step ran in this frame
    EXPECT_EQ(Sounds(), std::vector<std::string>{"WEAPON_UNLOCKED 1.000000 1.000000 Queued"});
    // Each part waits at scale zero, 100 units below its place, so nothing flashes at full size
    // before its turn.
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(d->animatedElements1[i]->transform()->localScale(), Vector3(0)) << i;
        EXPECT_EQ(d->animatedElements1[i]->transform()->localPosition(), places[i] - Vector3(0, 100, 0)) << i;
    }
    EXPECT_EQ(d->canvasGroup()->alpha, 0) << "the fade has not begun in its first step";
    // 0.01 s is shorter than one frame of 1/60 s, so the first step that advances the fade also
    // finishes it.
    Frames(2);
    EXPECT_EQ(d->canvasGroup()->alpha, 1) << "a 0.01 s fade";
    // The pop-ins' sequence is made in a step and first advances in the next frame: each haptic
    // comes 0.3 s after the one before, the first one frame after the entry began.
    Run(1.5f);
    // The fourth tap is due about 0.92 s after the entry began, so the 1.5 s just run cover all
    // four pop-ins and leave time for the last one to settle.
    const std::vector<float> taps = Taps();
    ASSERT_EQ(taps.size(), 4u);
    // The expected offsets are about 0.017, 0.317, 0.617 and 0.917 s. One frame of slack is
    // allowed because a tap can only fall on a frame, and 1e-4 covers float rounding.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(taps[i] - entryStart, 1.0f / 60 + 0.3f * static_cast<float>(i), 1.0f / 60 + 1e-4) << i;
    // The last step of a tween may leave a rounding error, so the final place and scale are
    // compared with a tolerance, unlike the exact starting values above.
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_NEAR(glm::length(d->animatedElements1[i]->transform()->localPosition() - places[i]), 0, 1e-3)
            << i;
        EXPECT_NEAR(d->animatedElements1[i]->transform()->localScale().x, 1, 1e-4) << i;
    }
}

TEST_F(GameDialogsTest, TheNewWeaponDialogsEndlessTweensEndWithIt) {
    Frames(2);
    // The count is taken before the dialog exists, so the last check can ask for exactly this
    // number and catch a single tween left running.
    const int before = Tweens::ActiveCount();
    NewWeaponDialog* d = Show<NewWeaponDialog>();
    // Two seconds outlast the entry's pop-ins, so the extra tweens counted next are the ones that
    // loop.
    Run(2.0f);
    EXPECT_GT(Tweens::ActiveCount(), before + 2) << "the glows and the button pulse for ever";
    Click(d, "ButtonWrapper/Pulse/Continue");
    Run(0.2f);
    // The dialog is gone at this point, but the dimmer's fade is itself a tween; the final count
    // would be too high if it were taken now.
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    Run(0.5f); // the dimmer's fade out
    EXPECT_EQ(Tweens::ActiveCount(), before);
}

// Each case taps a star and then Rate, and checks the effects in the order they come: the stored
// flag within the click, the analytics event one frame later, the store page, and the dialog's
// exit. The event text is the same in all three cases, so the four-star answer also reports 5.
TEST_F(GameDialogsTest, RatingStoresTheAnswerSendsFiveAndOpensTheStoreOnlyForFiveStarsOnAndroid) {
    struct Case {
        const char* platform;
        int star; // index of the star tapped
        bool storeOpens;
    };
    for (const Case c :
         {Case{"Android", 3, false}, Case{"Android", 4, true}, Case{"LinuxPlayer", 4, false}}) {
        SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.star + 1));
        // Platform, pages, events and the stored flag outlive a case and are reset here; otherwise
        // the second case would find the flag already set by the first.
        Application::platform = c.platform;
        Application::openedUrls.clear();
        heard_.events.clear();
        Storage::RateUsCompleted.SetValue(false);
        Frames(20);
        RateUsDialog* d = Show<RateUsDialog>();
        // The entry takes 6 frames, 0.1 s, so after 0.3 s the dialog accepts input.
        Run(0.3f);
        Click(d, "Panel/Stars/Star" + std::to_string(c.star));
        EXPECT_EQ(d->selectedStars, c.star + 1);
        // The tapped star and those before it light up. For index 3, stars 0 to 3 are on, star 4
        // is off and selectedStars is 4.
        for (size_t i = 0; i < d->starsActive.size(); ++i)
            EXPECT_EQ(d->starsActive[i]->activeSelf(), static_cast<int>(i) <= c.star) << i;
        Frames(20);
        Click(d, "Panel/Rate");
        EXPECT_TRUE(Storage::RateUsCompleted.Value());
        EXPECT_TRUE(heard_.events.empty()) << "the event waits for the dispatcher's next tick";
        Frames(1);
        EXPECT_EQ(heard_.events,
                  std::vector<std::string>{"rate_us show_reason=after_tutorial rate_result=5"});
        // Five stars on LinuxPlayer opens nothing, which shows that the platform matters as well
        // as the number of stars.
        EXPECT_EQ(Application::openedUrls.size(), c.storeOpens ? 1u : 0u);
        if (c.storeOpens) {
            EXPECT_EQ(Application::openedUrls[0], RateUsDialog::StorePageUrl());
        }
        Run(0.2f);
        EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    }
}

TEST_F(GameDialogsTest, TheRateButtonWaitsForAStarAndClosingStoresNothing) {
    Frames(20);
    RateUsDialog* d = Show<RateUsDialog>();
    Run(0.3f);
    // With no star chosen, Rate must neither store the answer nor close the dialog.
    Click(d, "Panel/Rate");
    Frames(2);
    EXPECT_FALSE(Storage::RateUsCompleted.Value());
    EXPECT_TRUE(d->IsActive());
    Click(d, "Panel/Stars/Star1");
    Click(d, "Panel/Stars/Star4");
    EXPECT_EQ(d->selectedStars, 5) << "another star changes the choice";
    Frames(20);
    // A choice of five stars has been made by now, so this shows that choosing is not answering:
    // without Rate, nothing is stored or sent.
    Click(d, "Panel/Close");
    Frames(2);
    Run(0.2f);
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
    EXPECT_FALSE(Storage::RateUsCompleted.Value());
    EXPECT_TRUE(heard_.events.empty());
}

// A switch has three places to keep in step: the stored value, the copy in GameSettings and the
// icon's colour. They are read right after the click, with no frame between, so a delayed update
// would fail.
TEST_F(GameDialogsTest, SettingsTakeEffectAtOnceInTheStoreAndTheInMemoryCopy) {
    const auto* colors = Orvane::Constants::Const::Colors();
    ASSERT_NE(colors, nullptr);
    // The store and the in-memory copy are set separately, so both are turned off here to agree.
    // With sound on and vibration off at the start, the test sees both icon colours and switches
    // in both directions.
    Storage::VibrationEnabled.SetValue(false);
    settings_->SetVibrationEnabled(false);
    Frames(20);
    settings_->OpenSettingsDialog();
    ASSERT_TRUE(mgr_->AreThereActiveDialogs) << "the settings object opens the dialog";
    // The cast gives null if some other dialog was opened, which the next line catches.
    auto* d = dynamic_cast<SettingsDialog*>(mgr_->currentDialog.Get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->soundIcon->color, colors->settings_icon_active);
    EXPECT_EQ(d->vibrationIcon->color, colors->settings_icon_inactive);
    // This dialog's entry takes 18 frames, 0.3 s, longer than the rating prompt's, so the wait
    // before the first click is longer too.
    Run(0.4f);
    Click(d, "Panel/Sound");
    EXPECT_FALSE(Storage::SoundEnabled.Value());
    EXPECT_FALSE(settings_->SoundEnabled());
    EXPECT_EQ(d->soundIcon->color, colors->settings_icon_inactive);
    Frames(20);
    Click(d, "Panel/Sound");
    EXPECT_TRUE(Storage::SoundEnabled.Value()) << "toggled twice: as it was";
    EXPECT_TRUE(settings_->SoundEnabled());
    Frames(20);
    Click(d, "Panel/Vibration");
    EXPECT_TRUE(Storage::VibrationEnabled.Value());
    EXPECT_EQ(d->vibrationIcon->color, colors->settings_icon_active);
    Frames(20);
    // The two links must open in the order they were clicked, and neither closes the dialog: the
    // Close button is still needed afterwards.
    Click(d, "Panel/Privacy");
    Frames(20);
    Click(d, "Panel/LikeUs");
    EXPECT_EQ(Application::openedUrls,
              (std::vector<std::string>{Orvane::OrvaneConstants::ORVANE_PRIVACY_POLICY_URL(),
                                        Orvane::OrvaneConstants::ORVANE_FB_PAGE_URL()}));
    Frames(20);
    Click(d, "Panel/Close");
    Run(0.3f);
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
}

TEST_F(GameDialogsTest, EachDialogEntersAndLeavesWithItsOwnMotionAndTimes) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets one table
        // create three different dialog types.
        BaseDialog* (*create)(DialogMgr*);
        DialogAnimationType type;
        int inFrames, outFrames; // 1/60 s frames from the request to interactable, from Hide to gone
    };
    // At 60 frames a second, 18 frames are 0.3 s, 9 are 0.15 s and 6 are 0.1 s. A change to a
    // dialog's animation times has to be matched here.
    const Case cases[] = {
        {"NewWeaponDialog", [](DialogMgr* m) -> BaseDialog* { return m->Create<NewWeaponDialog>(); },
         DialogAnimationType::FADE, 1, 1},
        {"RateUsDialog", [](DialogMgr* m) -> BaseDialog* { return m->Create<RateUsDialog>(); },
         DialogAnimationType::INSTANT_AND_SCALE, 6, 6},
        {"SettingsDialog", [](DialogMgr* m) -> BaseDialog* { return m->Create<SettingsDialog>(); },
         DialogAnimationType::INSTANT_AND_SCALE, 18, 9},
    };
    Frames(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseDialog* d = c.create(mgr_);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetAnimationType(), c.type);
        EXPECT_TRUE(d->ShouldShowBackgrund());
        EXPECT_FALSE(d->HidesOnBackClicked());
        d->RequestShow();
        int frames = 0;
        // The check on frames makes the loop run at least once, so a canvas group that is
        // interactable before the entry starts does not count as an entry of no frames.
        while (!d->canvasGroup()->interactable || frames == 0) {
            Frames(1);
            ++frames;
            // A dialog that does not finish fails after 120 frames, 2 s, instead of hanging the
            // test run.
            ASSERT_LT(frames, 120);
        }
        // The entry starts in the first frame and ends in the frame that passes T_in.
        EXPECT_EQ(frames, c.inFrames);
        // The new-weapon parts go on popping in long after that dialog is interactable, so they
        // are given time to finish before the exit is measured.
        Run(2.0f);
        d->Hide(false);
        frames = 0;
        while (mgr_->AreThereActiveDialogs) {
            Frames(1);
            ++frames;
            ASSERT_LT(frames, 120);
        }
        EXPECT_EQ(frames, c.outFrames);
        // Lets the dimmer fade out, so the next case starts from a clear screen.
        Run(0.5f);
    }
}

// The level-end dialog and the coin burst, which the game keeps but never opens.
TEST_F(GameDialogsTest, TheCoinBurstPopsEachCoinOutNearItsParentThenShrinksThemAll) {
    // The coins start inactive, so finding them active straight after Animate shows that the call
    // itself switched them on.
    GameObject* root = Build(json::parse(R"({"name": "Burst", "components": [{"type": "RectTransform"},
        {"type": "UICoinsAnimation", "coins": ["@C0:CoinsAnimationCoin", "@C1:CoinsAnimationCoin",
                                               "@C2:CoinsAnimationCoin"]}],
      "children": [
        {"name": "C0", "active": false, "components": [{"type": "RectTransform"}, {"type": "CoinsAnimationCoin"}]},
        {"name": "C1", "active": false, "components": [{"type": "RectTransform"}, {"type": "CoinsAnimationCoin"}]},
        {"name": "C2", "active": false, "components": [{"type": "RectTransform"}, {"type": "CoinsAnimationCoin"}]}]})"));
    auto* burst = root->GetComponent<Orvane::UICoinsAnimation>();
    Frames(1);
    const float start = Time::time();
    burst->Animate(10, 99, 5); // the arguments are not read
    for (auto& coin : burst->coins)
        EXPECT_TRUE(coin->gameObject()->activeSelf());
    Run(0.5f);
    const std::vector<float> taps = Taps();
    ASSERT_EQ(taps.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The coins follow each other by 0.05 s, so the taps are due at about 0.017, 0.067 and
        // 0.117 s.
        EXPECT_NEAR(taps[i] - start, 1.0f / 60 + 0.05f * static_cast<float>(i), 1.0f / 60 + 1e-4) << i;
        const Vector3 p = burst->coins[i]->transform()->localPosition();
        // Only the distance is checked: a coin may land anywhere within 400 units of its parent.
        EXPECT_LE(glm::length(p), 400.0f + 1e-3f) << i;
        EXPECT_NEAR(burst->coins[i]->transform()->localScale().x, 1, 1e-4) << i;
    }
    // Two seconds after the start, every coin must have shrunk to exactly zero.
    Run(1.5f);
    for (auto& coin : burst->coins)
        EXPECT_EQ(coin->transform()->localScale(), Vector3(0));
}

TEST_F(GameDialogsTest, TheLevelEndMoneyCounterRisesEveryFrameAndEndsOnTheExactValue) {
    // The money text starts as "x", so the empty text expected after Initialize must come from
    // Initialize and not from the template.
    GameObject* root =
        Build(json::parse(R"({"name": "LevelCompleted", "components": [{"type": "RectTransform"},
        {"type": "CanvasGroup"}, {"type": "LevelCompletedDialog", "moneyText": "@Money:Text",
         "firstPlacePanel": "@Bonus", "timberPanel": "@Timber"}],
      "children": [{"name": "Money", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "x"}]},
                   {"name": "Bonus", "components": [{"type": "RectTransform"}]},
                   {"name": "Timber", "components": [{"type": "RectTransform"}]}]})"));
    auto* d = root->GetComponent<Orvane::LevelCompletedDialog>();
    d->Initialize();
    EXPECT_EQ(d->moneyText->text, "");
    EXPECT_FALSE(d->firstPlacePanel->activeSelf()) << "shown only for the first place";
    EXPECT_EQ(d->timberPanel->transform()->localScale(), Vector3(0));
    // The routine runs up to its first wait inside StartRoutine, so "+" and zero are already there
    // before any frame has passed.
    d->StartRoutine(d->MoneyCounter(1234567, d->moneyText, 0.5f));
    EXPECT_EQ(d->moneyText->text, "+" + Orvane::MathUtils::FormatNumber(int64_t{0}));
    std::vector<std::string> shown;
    // 40 frames are about 0.67 s and outlast the 0.5 s count. Repeated texts are dropped, so the
    // size of shown is the number of visible changes and its last entry is the final text.
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        if (shown.empty() || shown.back() != d->moneyText->text) shown.push_back(d->moneyText->text);
    }
    EXPECT_GT(shown.size(), 5u) << "one update a frame";
    EXPECT_EQ(shown.back(), "+" + Orvane::MathUtils::FormatNumber(int64_t{1234567}));
}

TEST_F(GameDialogsTest, TheSampleDialogHasNoMotion) {
    // Built directly, without the manager or a template, since asking for its animation type is
    // all that is tested.
    Orvane::SampleDialog sample;
    EXPECT_THROW(sample.GetAnimationType(), std::logic_error);
}

// The game's dialogs with faulty templates.
class BadGameDialogTest : public GameDialogsTest {
protected:
    // The folder has no sound file, so the inherited SetUp leaves out the sound manager.
    std::filesystem::path DataRoot() const override { return dir_.path(); }
    void WriteData() override {
        // The new-weapon dialog's icon is missing; the settings dialog has no template at all.
        dir_.Write("templates/NewWeaponDialog.json", R"({"name": "NewWeaponDialog", "components": [
            {"type": "RectTransform"}, {"type": "CanvasGroup"},
            {"type": "NewWeaponDialog", "title": "@:Text", "description": "@:Text"}, {"type": "Text"}]})");
        // The list names one template, so a request for SettingsDialog finds none, while the
        // new-weapon template is found and fails on its missing field.
        dir_.Write("const.json", R"({"dialogs": {"dialogs": ["templates/NewWeaponDialog"]}})");
    }
};

TEST_F(BadGameDialogTest, AMissingFieldOrTemplateOpensNoDialogAndSaysWhere) {
    // The capture has to be in place before the first Create, whose message is checked below.
    LogCapture log;
    // Create is called directly because Show would report the expected null as a failure.
    EXPECT_EQ(mgr_->Create<NewWeaponDialog>(), nullptr);
    EXPECT_TRUE(log.Contains((dir_.path() / "templates/NewWeaponDialog.json").string() +
                             ": object \"NewWeaponDialog\": field \"weaponIcon\""))
        << ::testing::PrintToString(log.lines);
    // A missing template is reported by the return value and the log, and no exception reaches the
    // caller.
    EXPECT_FALSE(Orvane::OpenSettingsDialog());
    EXPECT_TRUE(log.Contains("field \"dialogs\": no template of SettingsDialog"));
    settings_->OpenSettingsDialog(); // the settings button: the game goes on
    EXPECT_FALSE(mgr_->AreThereActiveDialogs);
}

} // namespace
} // namespace dialogtest
