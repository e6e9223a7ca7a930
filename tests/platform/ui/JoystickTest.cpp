/*
 * Simulated mouse and touch input drives a Joystick frame by frame, and its state is checked both
 * directly and through a Reader behaviour that polls it in Update. The fixture builds the canvas
 * first, then a separate Player object whose Reader is pointed at the joystick. Each Press, Drag
 * and Release pushes input and runs one frame, so the expectations after it see the state that
 * frame left behind. Handle radius, screen size and press points are chosen so that directions can
 * be worked out in whole pixels.
 */
#include "platform/ui/Joystick.h"

#include "tests/platform/ui/UiTestSupport.h"

namespace {

using engine::Joystick;
using engine::TouchPhase;
using engine::Vector2;
using uitest::json;

// Reads the joystick in its Update, as the player's steering does.
class Reader : public engine::Behaviour {
public:
    engine::Ref<Joystick> joystick;
    // No joystick direction reaches -9, as its length stays within 1, so a check on this field can
    // pass only after Update has copied a value.
    Vector2 seen{-9};
    bool pressed = false;
    static void Describe(engine::TypeBuilder<Reader>& t) { t.Field("joystick", &Reader::joystick); }

protected:
    void Update() override {
        if (Joystick* j = joystick.Get()) {
            seen = j->Direction();
            pressed = j->IsPressed();
        }
    }
};

class JoystickTest : public uitest::UiTest {
protected:
    // A joystick over the left half of the screen, with its ring and handle, and a button in
    // the top-left corner drawn over it.
    void SetUp() override {
        // The base class goes first because it resets the engine and creates the scene that Build
        // puts objects into.
        UiTest::SetUp();
        // The Player's JSON names its component "Reader", so the type has to be registered before
        // that tree is built.
        engine::RegisterType<Reader, engine::Behaviour>("Reader");
        WithEventSystem();
        // Ring and Handle are plain 60 x 60 images with raycastTarget off, so the pictures under
        // the finger do not take the pointer from the joystick or from what lies below.
        auto picture = [](const char* n) {
            return json{{"name", n},
                        {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {60, 60}}},
                                                    {{"type", "Image"}, {"raycastTarget", false}}})}};
        };
        // Anchors from (0, 0) to (0.5, 1) with a zero sizeDelta give an area of 640 x 720 on the
        // 1280 x 720 screen. With a radius of 100, each pixel of drag is worth 0.01 of direction.
        // The ring starts inactive and contains the handle.
        json stick = {{"name", "Joystick"},
                      {"components", json::array({{{"type", "RectTransform"},
                                                   {"anchorMin", {0, 0}},
                                                   {"anchorMax", {0.5, 1}},
                                                   {"sizeDelta", {0, 0}}},
                                                  {{"type", "Joystick"},
                                                   {"handleRadius", 100},
                                                   {"background", "@Joystick/Ring"},
                                                   {"handle", "@Joystick/Ring/Handle"}}})},
                      {"children", json::array({{{"name", "Ring"},
                                                 {"active", false},
                                                 {"components", picture("Ring")["components"]},
                                                 {"children", json::array({picture("Handle")})}}})}};
        // The offset is from the canvas centre (640, 360), so the button is centred on (100, 620)
        // and covers x 50 to 150 and y 570 to 670, wholly inside the joystick's area. It comes
        // after the joystick among the children, which puts it on top.
        json button = uitest::Element("Button", {-540, 260}, {100, 100});
        canvas_ = Build(uitest::OverlayCanvas("Canvas", json::array({stick, button})));
        joystick_ = Find(canvas_, "Joystick")->GetComponent<Joystick>();
        uitest::Watch(Find(canvas_, "Button"));
        reader_ = Build({{"name", "Player"}, {"components", json::array({{{"type", "Reader"}}})}})
                      ->GetComponent<Reader>();
        reader_->joystick = joystick_;
    }
    // Only the pointer moves; the button stays as the last Press or Release left it.
    static void Drag(Vector2 p) { MoveTo(p); }
    engine::GameObject* canvas_ = nullptr;
    Joystick* joystick_ = nullptr;
    Reader* reader_ = nullptr;
};

TEST_F(JoystickTest, PressSetsTheCentreAndDraggingGivesTheDirection) {
    Press({300, 200});
    EXPECT_TRUE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Centre(), Vector2(300, 200));
    EXPECT_EQ(joystick_->Direction(), Vector2(0, 0));
    // This holds only if pointer events are handled before Update within the same tick.
    EXPECT_TRUE(reader_->pressed) << "Update sees the press of its own frame";
    // The offset from the centre is (50, -25), which divided by the radius of 100 gives (0.5,
    // -0.25).
    Drag({350, 175});
    EXPECT_EQ(joystick_->Direction(), Vector2(0.5f, -0.25f));
    EXPECT_EQ(joystick_->Horizontal(), 0.5f);
    EXPECT_EQ(joystick_->Vertical(), -0.25f);
    EXPECT_EQ(reader_->seen, Vector2(0.5f, -0.25f));
    // The offset (0, 400) is four times the radius, so the direction is cut to length 1 and keeps
    // its angle.
    Drag({300, 600}); // far beyond the radius
    EXPECT_NEAR(joystick_->Direction().x, 0.0f, 1e-6f);
    EXPECT_NEAR(joystick_->Direction().y, 1.0f, 1e-6f);
    Drag({900, 200}); // leaving the joystick's area while held still steers
    EXPECT_NEAR(glm::length(joystick_->Direction()), 1.0f, 1e-6f);
    Release();
    EXPECT_FALSE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Direction(), Vector2(0, 0));
    EXPECT_EQ(reader_->seen, Vector2(0, 0));
}

TEST_F(JoystickTest, PressesOutsideItOrOnUiAboveItDoNotSteer) {
    // The joystick's area ends at x = 640.
    Press({900, 200}); // the right half
    EXPECT_FALSE(joystick_->IsPressed());
    Release();
    Press({100, 620}); // the button over the joystick
    EXPECT_FALSE(joystick_->IsPressed());
    Release();
    // The press on the right half logs nothing. The second pair goes down and up on the button
    // without moving, which makes a click, and no exit is logged because the pointer still rests
    // there.
    EXPECT_EQ(uitest::Log(),
              (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

TEST_F(JoystickTest, RingShowsAtThePressAndHandleFollows) {
    engine::GameObject* ring = Find(canvas_, "Joystick/Ring");
    engine::GameObject* handle = Find(canvas_, "Joystick/Ring/Handle");
    EXPECT_FALSE(ring->activeSelf());
    Press({300, 200});
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_EQ(ring->transform()->position(), engine::Vector3(300, 200, 0))
        << "overlay: world units are pixels";
    // The drag is 200 px, but the handle stops 100 px from the centre: 300 + 100 = 400.
    Drag({500, 200});
    EXPECT_EQ(handle->transform()->position(), engine::Vector3(400, 200, 0)) << "held at the radius";
    Release();
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(JoystickTest, SecondFingerDoesNotTakeItOver) {
    // Touches replace the mouse here, so the platform is switched to a touch one; the base
    // TearDown sets it back.
    engine::Application::platform = "Android";
    engine::InputSource::PushTouch(0, TouchPhase::Began, {300, 200});
    Frame();
    // Both fingers act within one frame: the second lands inside the joystick's area while the
    // first moves up 50 px. The centre must stay at the first press, giving 50 / 100 = 0.5.
    engine::InputSource::PushTouch(1, TouchPhase::Began, {200, 300});
    engine::InputSource::PushTouch(0, TouchPhase::Moved, {300, 250});
    Frame();
    EXPECT_EQ(joystick_->Centre(), Vector2(300, 200));
    EXPECT_EQ(joystick_->Direction(), Vector2(0, 0.5f));
    // Finger 1 moves and lifts while finger 0 sends nothing new, so the hold and the direction
    // must survive frames without input from their own finger.
    engine::InputSource::PushTouch(1, TouchPhase::Moved, {100, 300});
    engine::InputSource::PushTouch(1, TouchPhase::Ended, {100, 300});
    Frame();
    Frame();
    EXPECT_TRUE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Direction(), Vector2(0, 0.5f));
    engine::InputSource::PushTouch(0, TouchPhase::Ended, {300, 250});
    Frame();
    EXPECT_FALSE(joystick_->IsPressed());
}

TEST_F(JoystickTest, SwitchingItOffLetsGo) {
    Press({300, 200});
    Drag({400, 200});
    // No frame runs before the checks, so letting go has to happen during deactivation and not in
    // a later update. The mouse button is still down at this point.
    Find(canvas_, "Joystick")->SetActive(false);
    EXPECT_FALSE(joystick_->IsPressed());
    EXPECT_EQ(joystick_->Direction(), Vector2(0, 0));
}

} // namespace
