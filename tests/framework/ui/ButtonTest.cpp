// The framework button: the click decision of its trigger (input lock, enable flag, 200 ms
// guard, cancelled presses) and the press feel of ButtonBase.
#include "framework/ui/ButtonBase.h"

#include "DialogTestSupport.h"
#include "framework/input/Controls.h"
#include "framework/ui/ButtonBaseEventTrigger.h"

namespace dialogtest {
namespace {

using Orvane::ButtonBase;
using Orvane::ButtonBaseEventTrigger;
using Orvane::Controls;

// A counter that the button's click entry calls.
class ClickCounter : public Behaviour {
public:
    int clicks = 0;
    void Click() { ++clicks; }
    // Makes Click reachable by name, which is how the trigger's callback in the scene description
    // refers to it.
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Method("Click", &ClickCounter::Click); }
};

class ButtonTest : public DialogTest {
protected:
    // ClickCounter must be registered before the HUD is built, since the description names it as a
    // component type. The scaled graphic is a child of the button, so shrinking it leaves the
    // button's own rectangle, and with it the area that takes presses, unchanged.
    void SetUp() override {
        RegisterType<ClickCounter, Behaviour>("ClickCounter");
        DialogTest::SetUp();
        controls_ = Build(json::parse(R"({"name": "Controls", "components": [{"type": "Controls"}]})"))
                        ->GetComponent<Controls>();
        GameObject* hud = Build(json::parse(R"({
          "name": "HUD", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
          "children": [{"name": "Button",
            "components": [
              {"type": "RectTransform", "sizeDelta": [200, 100]},
              {"type": "Image"},
              {"type": "ClickCounter"},
              {"type": "ButtonBaseEventTrigger", "triggers": [{"eventID": "PointerUp",
                "callback": [{"target": "@Button:ClickCounter", "method": "Click"}]}]},
              {"type": "ButtonBase", "gobToScale": "@Button/Graphic"}
            ],
            "children": [{"name": "Graphic", "components": [{"type": "RectTransform"}]}]}]
        })"));
        GameObject* button = hud->transform()->Find("Button")->gameObject();
        counter_ = button->GetComponent<ClickCounter>();
        trigger_ = button->GetComponent<ButtonBaseEventTrigger>();
        base_ = button->GetComponent<ButtonBase>();
        graphic_ = button->transform()->Find("Graphic");
        trigger_->pointerUpCanceled.push_back([this] { ++cancels_; });
    }
    // Hands the event straight to the trigger, past the raycaster and the event system, so pointer
    // position plays no part.
    void Event(EventTriggerType type) {
        PointerEventData data;
        trigger_->OnPointerEvent(type, data);
    }
    // A press and its release `heldFrames` later, on the button.
    void Tap(int heldFrames = 1) {
        Event(EventTriggerType::PointerDown);
        Frames(heldFrames);
        Event(EventTriggerType::PointerUp);
    }
    float Scale() const { return graphic_->localScale().x; }

    Controls* controls_ = nullptr;
    ClickCounter* counter_ = nullptr;
    ButtonBaseEventTrigger* trigger_ = nullptr;
    ButtonBase* base_ = nullptr;
    Transform* graphic_ = nullptr;
    int cancels_ = 0;
};

TEST_F(ButtonTest, TheGuardKeepsTwoClicksOfOneButtonTwoHundredMillisecondsApart) {
    struct Case {
        int gapFrames; // between the two releases, 1/60 s each
        int clicks;
    };
    for (const Case c : {Case{9, 1}, Case{11, 1}, Case{12, 2}, Case{15, 2}}) {
        SCOPED_TRACE(c.gapFrames);
        // Half a second clears the guard left by the previous case.
        Frames(30);
        counter_->clicks = 0;
        Tap();
        // The second tap holds for one frame itself, which brings the distance between the
        // releases to gapFrames. Eleven frames are 183 ms and refused; twelve are exactly 200 ms
        // and accepted, so the limit itself counts as far enough.
        Frames(c.gapFrames - 1);
        Tap();
        EXPECT_EQ(counter_->clicks, c.clicks);
    }
}

TEST_F(ButtonTest, NoClickInTheFirstTwoHundredMillisecondsOfGameTime) {
    // The release comes six frames, or 100 ms, after the start and is refused. The next one
    // follows 11 frames later, only 183 ms after the refused one, yet it clicks: a refused release
    // does not restart the guard.
    Frames(5);
    Tap();
    EXPECT_EQ(counter_->clicks, 0);
    Frames(10);
    Tap();
    EXPECT_EQ(counter_->clicks, 1);
}

TEST_F(ButtonTest, ThePressShrinksTheGraphicAndTheReleaseSpringsItBack) {
    Frames(20);
    Event(EventTriggerType::PointerDown);
    EXPECT_TRUE(base_->IsDown());
    // Ten frames, a sixth of a second, are enough for the shrink to reach its end value of 0.9.
    Frames(10);
    EXPECT_NEAR(Scale(), 0.9f, 1e-4);
    EXPECT_NEAR(graphic_->localScale().z, 1, 1e-6) << "z is left alone";
    Event(EventTriggerType::PointerUp);
    EXPECT_EQ(counter_->clicks, 1);
    EXPECT_FALSE(base_->IsDown());
    Frames(10);
    EXPECT_NEAR(Scale(), 1, 1e-4);
}

TEST_F(ButtonTest, APressThatLeavesTheButtonIsCancelledEvenWhenItComesBack) {
    Frames(20);
    for (bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack);
        cancels_ = 0;
        Event(EventTriggerType::PointerDown);
        Frames(3);
        Event(EventTriggerType::PointerExit);
        // Coming back does not revive the press: the release after it is still a cancel, not a
        // click.
        if (comesBack) Event(EventTriggerType::PointerEnter);
        Event(EventTriggerType::PointerUp);
        EXPECT_EQ(counter_->clicks, 0);
        EXPECT_EQ(cancels_, 1);
        EXPECT_FALSE(base_->IsDown());
        // Compared exactly and without running a frame, because a cancelled press jumps back to
        // full size where a normal release springs.
        EXPECT_EQ(Scale(), 1) << "full size at once";
        // The release clears the flag, so the next press starts afresh.
        EXPECT_FALSE(trigger_->EventCanceled);
        Frames(20);
    }
}

TEST_F(ButtonTest, ADisabledButtonNeitherPressesNorClicksButItsCancelStillRuns) {
    Frames(20);
    base_->SetButtonEnabled(false);
    // Held for ten frames, a working button would have shrunk to 0.9, and no frame runs between
    // the release and the check, so a scale of 1 means the press never took hold.
    Tap(10);
    EXPECT_EQ(Scale(), 1);
    EXPECT_FALSE(base_->IsDown());
    EXPECT_EQ(counter_->clicks, 0);
    Event(EventTriggerType::PointerDown);
    Event(EventTriggerType::PointerExit);
    Event(EventTriggerType::PointerUp);
    // The count has not been reset since set-up, so 1 also shows that the plain tap above raised
    // no cancel.
    EXPECT_EQ(cancels_, 1);
    base_->SetButtonEnabled(true);
    Frames(20);
    Tap();
    EXPECT_EQ(counter_->clicks, 1);
}

TEST_F(ButtonTest, TheInputLockHoldsPressesAndClicks) {
    Frames(20);
    controls_->InputLocked = true;
    // The long hold serves the same purpose as for a disabled button: any shrinking would still be
    // visible right after the release.
    Tap(10);
    EXPECT_EQ(counter_->clicks, 0);
    EXPECT_EQ(Scale(), 1);
    controls_->InputLocked = false;
    Frames(20);
    Tap();
    EXPECT_EQ(counter_->clicks, 1);
}

TEST_F(ButtonTest, AtTimeScaleFiveTheGuardLastsFortyMillisecondsOfRealTime) {
    // The guard counts game time. A frame of 1/60 s is worth about 83 ms at this scale, and each
    // tap releases one frame after its press. Releases three frames apart are therefore 250 ms
    // apart and both click, while the last tap's release comes one frame after the previous one
    // and is refused.
    Time::SetTimeScale(5);
    Frames(10);
    Tap();
    Frames(2); // 50 ms of real time, 250 ms of game time
    Tap();
    EXPECT_EQ(counter_->clicks, 2);
    Tap(); // at once: no game time has passed
    EXPECT_EQ(counter_->clicks, 2);
}

TEST_F(ButtonTest, AReleaseElsewhereOnTheScreenSpringsThePressBack) {
    Frames(20);
    // Real input is queued here instead of calling the trigger. The move goes in before the press
    // so that the press lands on the button, and the frame is needed for the queue to be handled.
    InputSource::PushMouseMove({640, 360});
    InputSource::PushMouseButton(0, true);
    Frames(1);
    ASSERT_TRUE(base_->IsDown()) << "the press reached the button through the event system";
    Frames(10);
    EXPECT_NEAR(Scale(), 0.9f, 1e-4);
    // Released off the button: no click, and the graphic springs back from the frame in which
    // the release was seen (Controls::TouchUp).
    InputSource::PushMouseMove({10, 10});
    // Queued after the move, so the pointer is already off the button when the release is handled.
    InputSource::PushMouseButton(0, false);
    Frames(1);
    EXPECT_TRUE(controls_->TouchUp);
    EXPECT_FALSE(base_->IsDown());
    EXPECT_EQ(counter_->clicks, 0);
    Frames(10);
    EXPECT_NEAR(Scale(), 1, 1e-4);
}

TEST_F(ButtonTest, ToggleGreyTintsItsImage) {
    Image* image = base_->GetComponent<Image>();
    // The scene description leaves this field unset, so the test supplies the image. The argument
    // of ToggleGrey says whether the button looks normal: false tints it half grey, true restores
    // white.
    base_->imageToGrey = image;
    base_->ToggleGrey(false);
    EXPECT_EQ(image->color, Color(0.5f, 0.5f, 0.5f, 1));
    base_->ToggleGrey(true);
    EXPECT_EQ(image->color, Color(1, 1, 1, 1));
}

} // namespace
} // namespace dialogtest
