/*
 * Drives the input component frame by frame with scripted mouse and touch events, and checks the
 * flags, swipes, pointer positions and object hits it reports. Choosing a platform rebuilds the
 * scene and the component; a test then pushes events and calls Frame, which ticks the engine once
 * and returns the three flags. Events are pushed before the Frame whose result they are meant to
 * change. The platform name is static state, so teardown sets it back to the desktop player.
 */
#include "framework/input/Controls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/input/InputTypes.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

namespace {

using namespace Orvane;
using engine::InputSource;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// TouchDown, IsDragging, TouchUp of one frame.
struct Flags {
    bool down, dragging, up;
    // Compares all three flags, so a single EXPECT_EQ checks a whole frame.
    bool operator==(const Flags&) const = default;
};
// googletest prints values through this operator, so a mismatch shows the flags by name.
std::ostream& operator<<(std::ostream& o, const Flags& f) {
    return o << "{down " << f.down << ", dragging " << f.dragging << ", up " << f.up << "}";
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterInputSystem();
        engine::RegisterPhysicsTypes();
        RegisterInputTypes();
        UsePlatform("LinuxPlayer");
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Application::platform = "LinuxPlayer";
    }
    // A fresh scene with the input state on the platform (set first: the input source reads it
    // when it turns events into touches).
    void UsePlatform(const std::string& platform) {
        engine::Engine::Reset();
        engine::Application::platform = platform;
        engine::Engine::CreateScene("Test");
        // The reset above did away with the previous component, so the pointer must be taken anew;
        // listeners added to the old component do not carry over.
        controls_ = engine::GameObject::Create("Controls")->AddComponent<Controls>();
    }
    Flags Frame() {
        // The flags are read after the tick, so they describe the frame that has just run.
        engine::Engine::Tick(1.0 / 60.0);
        return {controls_->TouchDown, controls_->IsDragging, controls_->TouchUp};
    }
    // The move goes first, so that the button goes down at the given point and not where the
    // pointer was before.
    static void Press(Vector2 at) {
        InputSource::PushMouseMove(at);
        InputSource::PushMouseButton(0, true);
    }
    static void Release(Vector2 at) {
        InputSource::PushMouseMove(at);
        InputSource::PushMouseButton(0, false);
    }

    Controls* controls_ = nullptr;
};

TEST_F(ControlsTest, DesktopBuildsReadTheLeftMouseButton) {
    for (const char* platform : {"LinuxPlayer", "LinuxEditor", "WindowsPlayer", "OSXEditor"}) {
        SCOPED_TRACE(platform);
        UsePlatform(platform);
        Frame(); // Start
        Press({10, 10});
        EXPECT_EQ(Frame(), (Flags{true, true, false}));
        EXPECT_EQ(Frame(), (Flags{false, true, false}));
        EXPECT_EQ(Frame(), (Flags{false, true, false}));
        Release({10, 10});
        // With the mouse, dragging ends in the same frame that raises up; a lifted finger, tested
        // below, still drags in that frame.
        EXPECT_EQ(Frame(), (Flags{false, false, true}));
        EXPECT_EQ(Frame(), (Flags{false, false, false}));
        InputSource::PushMouseButton(1, true); // only the left button counts
        EXPECT_EQ(Frame(), (Flags{false, false, false}));
    }
}

TEST_F(ControlsTest, PhonesReadTheFirstTouchAndClearTheFlagsOnTheFirstFrameWithoutFingers) {
    for (const char* platform : {"Android", "IPhonePlayer"}) {
        SCOPED_TRACE(platform);
        UsePlatform(platform);
        Frame();
        InputSource::PushTouch(0, TouchPhase::Began, {50, 50});
        EXPECT_EQ(Frame(), (Flags{true, true, false}));
        InputSource::PushTouch(0, TouchPhase::Moved, {80, 50});
        EXPECT_EQ(Frame(), (Flags{false, true, false}));
        InputSource::PushTouch(0, TouchPhase::Ended, {80, 50});
        EXPECT_EQ(Frame(), (Flags{false, true, true})) << "the lifting frame still drags";
        EXPECT_EQ(Frame(), (Flags{false, false, false}));
    }
}

TEST_F(ControlsTest, ACancelledTouchNeverRaisesTouchUp) {
    UsePlatform("Android");
    Frame();
    InputSource::PushTouch(0, TouchPhase::Began, {50, 50});
    EXPECT_EQ(Frame(), (Flags{true, true, false}));
    // The cancelled finger still drags in this frame but does not raise up; the next frame,
    // without fingers, clears dragging.
    InputSource::PushTouch(0, TouchPhase::Canceled, {50, 50});
    EXPECT_EQ(Frame(), (Flags{false, true, false}));
    EXPECT_EQ(Frame(), (Flags{false, false, false}));
}

TEST_F(ControlsTest, OtherPlatformsLeaveTheFlagsAlone) {
    UsePlatform("WebGLPlayer");
    Frame();
    // Set by hand, since this platform counts as neither desktop nor phone: the press and the
    // release below must both leave the flag true.
    controls_->IsDragging = true;
    Press({10, 10});
    EXPECT_EQ(Frame(), (Flags{false, true, false}));
    Release({10, 10});
    EXPECT_EQ(Frame(), (Flags{false, true, false}));
}

TEST_F(ControlsTest, LockedInputFreezesTheFlagsAndTheSwipeCheck) {
    int swipes = 0;
    controls_->onSwipe.Add(this, [&](Swipe&) { ++swipes; });
    Frame();
    Press({10, 10});
    Frame();
    // The pointer is 190 pixels above the press at (10, 10), so this release raises the one swipe
    // that the counts below expect.
    Release({10, 200});
    EXPECT_EQ(Frame(), (Flags{false, false, true}));
    EXPECT_EQ(swipes, 1);

    // Locked right after a release frame, while up is still true. Nothing updates the flags under
    // the lock, so up stays set even through a new press, and the swipe count stays at 1.
    controls_->InputLocked = true;
    EXPECT_EQ(Frame(), (Flags{false, false, true})) << "a TouchUp left set stays set";
    Press({10, 10});
    EXPECT_EQ(Frame(), (Flags{false, false, true}));
    EXPECT_EQ(swipes, 1);

    controls_->InputLocked = false;
    // The lock is lifted before the same tick that sees this release, so the frame reads like any
    // other mouse release.
    Release({10, 10});
    EXPECT_EQ(Frame(), (Flags{false, false, true}));
}

TEST_F(ControlsTest, SwipesTakeTheDirectionOfTheirReleaseAndDiagonalsKeepTheLastOne) {
    std::vector<SwipeDirection> seen;
    std::vector<Vector2> ends;
    controls_->onSwipe.Add(this, [&](Swipe& s) {
        seen.push_back(s.Direction);
        ends.push_back(s.end);
    });
    Frame();
    // One press and release. When raises is false, the expected direction is not checked.
    struct Case {
        Vector2 release;
        bool raises;
        SwipeDirection expected;
    };
    // Every press starts at (100, 100).
    const std::vector<Case> cases = {
        {{300, 300}, true, SwipeDirection::LEFT}, // 45 degrees: none matches; the first swipe keeps LEFT
        {{100, 300}, true, SwipeDirection::UP},
        {{300, 300}, true, SwipeDirection::UP}, // diagonal keeps the previous direction
        {{400, 110}, true, SwipeDirection::RIGHT},
        {{110, 0}, true, SwipeDirection::DOWN},
        {{0, 90}, true, SwipeDirection::LEFT},
        {{100, 100}, false, SwipeDirection::LEFT}, // released where it was pressed
    };
    // The order of the cases matters, because they share one component and a diagonal repeats the
    // direction before it: after the release at (100, 300) gives UP, the one at (300, 300) reports
    // UP again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "release at " << c.release.x << ", " << c.release.y);
        // Taken before the press, so each case is judged by whether it adds exactly one swipe.
        const size_t before = seen.size();
        Press({100, 100});
        Frame();
        Release(c.release);
        Frame();
        ASSERT_EQ(seen.size(), before + (c.raises ? 1 : 0));
        if (c.raises) {
            EXPECT_EQ(seen.back(), c.expected);
            EXPECT_EQ(ends.back(), c.release);
            EXPECT_EQ(controls_->swipe.start, Vector2(100, 100));
        }
    }
    // With the listeners gone, an upward swipe that would otherwise be recorded must leave the
    // count at 6, the number of cases above that raise one.
    controls_->ClearOnSwipeListeners();
    Press({100, 100});
    Frame();
    Release({100, 300});
    Frame();
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(ControlsTest, TouchPositionIsTheMouseOnDesktopAndTouchZeroOrNothingOnPhones) {
    InputSource::PushMouseMove({12, 34});
    Frame();
    EXPECT_EQ(Controls::TouchPosition(), Vector2(12, 34));

    UsePlatform("Android");
    // On a phone the mouse position must not leak through when no finger is down.
    InputSource::PushMouseMove({12, 34});
    Frame();
    EXPECT_EQ(Controls::TouchPosition(), Vector2(0)) << "no finger down";
    // Two fingers land in the same frame: the position follows finger 0, and the second finger
    // makes Multitouch true.
    InputSource::PushTouch(0, TouchPhase::Began, {56, 78});
    InputSource::PushTouch(1, TouchPhase::Began, {90, 10});
    Frame();
    EXPECT_EQ(Controls::TouchPosition(), Vector2(56, 78));
    EXPECT_TRUE(Controls::Multitouch());
}

TEST_F(ControlsTest, PointerCastsFindTheObjectUnderThePressOnly) {
    engine::Screen::SetSize(200, 100);
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5; // 10 units high, 20 wide
    camera->transform()->SetPosition({0, 0, -10});
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    crate->transform()->SetPosition({5, 0, 0});
    crate->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    engine::GameObject* other = engine::GameObject::Create("Other");
    Frame();

    // The view shows 20 units across 200 pixels, 10 pixels to a unit. The crate at x = 5 is
    // therefore 50 pixels right of the centre at 100, and its box, 2 units wide, spans 140 to 160.
    InputSource::PushMouseMove({150, 50}); // the crate's screen point
    Frame();
    EXPECT_EQ(controls_->Raycast3D(), nullptr) << "no press, no cast";
    EXPECT_FALSE(controls_->Is2DObjectClicked(crate, false));

    InputSource::PushMouseButton(0, true);
    Frame();
    EXPECT_EQ(controls_->Raycast3D(), crate);
    EXPECT_TRUE(controls_->Is3DObjectClicked(crate));
    EXPECT_FALSE(controls_->Is3DObjectClicked(other));
    EXPECT_TRUE(controls_->IsAny3DObjectClicked());
    EXPECT_TRUE(controls_->Is2DObjectClicked(crate, false));
    // The flag follows the latest 2D check: true after the crate, false again after the other
    // object.
    EXPECT_TRUE(controls_->touching);
    EXPECT_FALSE(controls_->Is2DObjectClicked(other, false));
    EXPECT_FALSE(controls_->touching);

    // The button is still down, so a cast does run here and finds nothing. It must also clear the
    // hit and the touching flag left by the crate.
    InputSource::PushMouseMove({50, 50}); // empty ground on the left
    Frame();
    EXPECT_EQ(controls_->Raycast3D(), nullptr);
    EXPECT_FALSE(controls_->Is2DObjectClicked(crate, false));
    EXPECT_FALSE(controls_->touching);
    EXPECT_FALSE(controls_->hit);
    engine::Screen::SetSize(1280, 720);
}

} // namespace
