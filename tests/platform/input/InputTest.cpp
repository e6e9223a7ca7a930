/*
 * Checks how raw device events become the state a game polls once a frame. Events pushed into
 * InputSource wait in a queue until Engine::Tick takes them in, and Input then answers for that
 * frame. A control changes at most once a frame: a second change waits for the next frame and
 * holds back the events queued after it, so quick taps are not lost and order is kept. The tests
 * therefore follow a push, tick, query rhythm. Input state, the platform name and the multi-touch
 * switch are static and shared between tests.
 */
#include "platform/input/Input.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace {

using engine::Input;
using engine::InputSource;
using engine::KeyCode;
using engine::TouchPhase;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterInputSystem();
        engine::Engine::Reset();
        engine::Application::platform = "LinuxPlayer";
        Input::multiTouchEnabled = true;
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Application::platform = "LinuxPlayer";
        // A test that switches multi-touch off can leave early on a failed ASSERT, so the switch
        // is restored here and not at the end of that test.
        Input::multiTouchEnabled = true;
    }
    static void Frame() { engine::Engine::Tick(1.0 / 60.0); }
};

TEST_F(InputTest, MouseDownAndUpAreTrueForExactlyOneFrame) {
    // Pushing only queues the event. The queries see it after the next tick.
    InputSource::PushMouseButton(0, true);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    InputSource::PushMouseButton(0, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1)) << "other buttons untouched";
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesAreSeenInTwoFrames) {
    // The queue holds move, press, move, release. The first frame takes the first three and stops
    // at the release, since button 0 has already changed, so the pointer is at (30, 40) while the
    // button is still down.
    InputSource::PushMouseMove({10, 20});
    InputSource::PushMouseButton(0, true);
    InputSource::PushMouseMove({30, 40});
    InputSource::PushMouseButton(0, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(30, 40, 0)) << "moves are not held back";
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An empty queue shows that the held-back release was consumed and will not fire again.
    EXPECT_EQ(InputSource::Pending(), 0u);
}

TEST_F(InputTest, KeysGoDownAndUpForOneFrameEach) {
    // R is not in this list, so it can serve below as the key that must stay untouched. Each round
    // ends with the key up, leaving a clean state for the next.
    for (KeyCode key : {KeyCode::T, KeyCode::Escape, KeyCode::Space, KeyCode::UpArrow, KeyCode::Alpha1}) {
        const std::string name = engine::KeyCodeName(key);
        InputSource::PushKey(key, true);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(key)) << name;
        EXPECT_TRUE(Input::GetKey(key)) << name;
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::R)) << name;
        InputSource::PushKey(key, true); // the system's key repeat
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(key)) << name << ": a repeat is not a new press";
        EXPECT_TRUE(Input::GetKey(key)) << name;
        InputSource::PushKey(key, false);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(key)) << name;
        EXPECT_FALSE(Input::GetKey(key)) << name;
        Frame();
        EXPECT_FALSE(Input::GetKeyUp(key)) << name;
    }
}

TEST_F(InputTest, TapOfTwoKeysInOneFrameKeepsTheirOrder) {
    InputSource::PushKey(KeyCode::R, true);
    InputSource::PushKey(KeyCode::R, false);
    // B could go down at once by itself. It waits because R's release is ahead of it in the queue,
    // and letting it pass would show the keys in the wrong order.
    InputSource::PushKey(KeyCode::B, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::B)) << "B waits behind R's release";
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::R));
    // R's release and B's press are different controls, so one frame can take both.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
}

TEST_F(InputTest, TouchGoesThroughItsPhases) {
    InputSource::PushTouch(3, TouchPhase::Began, {100, 100});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The id 3 comes from the device, while GetTouch takes an index into the current touches. The
    // two need not match.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    // No event arrives for this frame, so the finger that is still down turns Stationary instead
    // of staying Began.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputSource::PushTouch(3, TouchPhase::Moved, {110, 95});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the previous position: (110, 95) - (100, 100) = (10, -5).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(10, -5));
    EXPECT_EQ(Input::GetTouch(0).position, engine::Vector2(110, 95));
    InputSource::PushTouch(3, TouchPhase::Ended, {110, 95});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1) << "an ended touch is reported in the frame it lifts";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchThatBeginsAndEndsBetweenFramesIsSeenInBoth) {
    // A canceled touch must leave the same way as an ended one: reported for one frame, then gone.
    // That also frees finger 0 for the second round.
    for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
        InputSource::PushTouch(0, TouchPhase::Began, {5, 5});
        InputSource::PushTouch(0, end, {5, 5});
        Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
        Frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, end);
        Frame();
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(InputTest, SecondFingerIsIgnoredWhileMultiTouchIsOff) {
    Input::multiTouchEnabled = false;
    InputSource::PushTouch(0, TouchPhase::Began, {1, 1});
    InputSource::PushTouch(1, TouchPhase::Began, {2, 2});
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    // Finger 1 was refused when it began, so its later move must not bring it in as a touch.
    InputSource::PushTouch(1, TouchPhase::Moved, {3, 3});
    InputSource::PushTouch(0, TouchPhase::Ended, {1, 1});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // The refused finger has to lift and begin again before it can count. The two frames below
    // give finger 0's ended touch time to drop out first.
    InputSource::PushTouch(1, TouchPhase::Ended, {3, 3});
    InputSource::PushTouch(1, TouchPhase::Began, {4, 4});
    Frame();
    Frame();
    ASSERT_EQ(Input::touchCount(), 1) << "a fresh press of the other finger counts once the first has lifted";
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    // Starts over with no fingers down, so the same two touches can show the switch turned on.
    engine::Engine::Reset();
    Input::multiTouchEnabled = true;
    InputSource::PushTouch(0, TouchPhase::Began, {1, 1});
    InputSource::PushTouch(1, TouchPhase::Began, {2, 2});
    Frame();
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, MouseIsTheFirstTouchOnPhonesOnly) {
    struct Case {
        const char* platform;
        bool touch;
    };
    for (const Case& c : {Case{"Android", true}, Case{"IPhonePlayer", true}, Case{"LinuxPlayer", false},
                          Case{"WindowsEditor", false}}) {
        // The desktop cases leave the loop body early with button 0 still held. Without this reset
        // the next platform's press would not be a new one.
        engine::Engine::Reset();
        engine::Application::platform = c.platform;
        InputSource::PushMouseMove({40, 60});
        InputSource::PushMouseButton(0, true);
        Frame();
        EXPECT_TRUE(Input::GetMouseButtonDown(0)) << c.platform;
        // The mouse button works on all four platforms; the extra touch appears on the two phone
        // platforms.
        ASSERT_EQ(Input::touchCount(), c.touch ? 1 : 0) << c.platform;
        if (!c.touch) continue;
        EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << c.platform;
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began) << c.platform;
        EXPECT_EQ(Input::GetTouch(0).position, engine::Vector2(40, 60)) << c.platform;
        InputSource::PushMouseMove({50, 60});
        Frame();
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved) << c.platform;
        InputSource::PushMouseButton(0, false);
        Frame();
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended) << c.platform;
        Frame();
        EXPECT_EQ(Input::touchCount(), 0) << c.platform;
        // Moves the mouse with its button up. Just the held button makes it a finger, so no touch
        // may appear.
        InputSource::PushMouseMove({70, 60});
        Frame();
        EXPECT_EQ(Input::touchCount(), 0) << c.platform << ": a hovering mouse is no finger";
    }
}

TEST_F(InputTest, KeyNamesReadBackAndIgnoreCase) {
    // Walks the values from 1 up to Count, so each of them needs a name that no other shares; a
    // duplicate would read back as the wrong key.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(engine::KeyCodeFromName(engine::KeyCodeName(key)), key) << engine::KeyCodeName(key);
    }
    EXPECT_EQ(engine::KeyCodeFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(engine::KeyCodeFromName("t"), KeyCode::T);
    // An unknown name gives None and is not an error here. The script parser is what turns it into
    // one.
    EXPECT_EQ(engine::KeyCodeFromName("Enter"), KeyCode::None);
    EXPECT_EQ(engine::KeyCodeFromName(""), KeyCode::None);
}

TEST_F(InputTest, ResetDropsHeldControlsAndQueuedEvents) {
    InputSource::PushKey(KeyCode::A, true);
    InputSource::PushTouch(0, TouchPhase::Began, {1, 1});
    Frame();
    // Pushed after the tick, so this press is still queued when Reset runs. The frame after the
    // reset proves that it was dropped and not merely delayed.
    InputSource::PushMouseButton(0, true);
    engine::Engine::Reset();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(InputSource::Pending(), 0u);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, OutOfRangeQueriesAnswerNothing) {
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    // With no touches an index past the end gives a touch whose finger id is 0, which is also a
    // real finger's id. Callers must check touchCount first.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    InputSource::PushMouseButton(9, true);
    Frame();
    // A button number out of range must not stay in the queue, where it could block later events.
    EXPECT_EQ(InputSource::Pending(), 0u);
}

} // namespace
