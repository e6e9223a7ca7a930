// The platform's alert as the desktop host draws it: a box whose buttons a click or Enter taps.
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/host/AlertView.h"
#include "platform/ui/NativeAlert.h"
#include "platform/ui/RectTransform.h"

namespace {

using engine::AlertButton;
using engine::AlertView;
using engine::KeyCode;
using engine::NativeAlert;
using engine::Vector2;

class AlertViewTest : public rendertest::RenderTest {
protected:
    // The alert and its view are static state shared by all tests of the program, so they are
    // cleared before and after each one. On the way out this happens before the base class takes
    // its own setup down.
    void SetUp() override {
        RenderTest::SetUp();
        NativeAlert::Reset();
        AlertView::Clear();
    }
    void TearDown() override {
        NativeAlert::Reset();
        AlertView::Clear();
        RenderTest::TearDown();
    }
    // The callbacks write to taps through this, so a tap can be told from an alert that was merely
    // closed.
    void ShowAlert(bool cancelable = false, AlertButton preferred = AlertButton::Positive) {
        engine::NativeAlertOptions o;
        o.title = "Notice";
        o.message = "Tap OK to accept our Terms of Service and Privacy Policy";
        o.positive = {"OK", [this] { taps.push_back("OK"); }};
        o.neutral = {"ToS & Privacy Policy  ", [this] { taps.push_back("ToS"); }};
        o.cancelable = cancelable;
        o.preferred = preferred;
        NativeAlert::Show(o);
        // Show only raises the alert; Sync brings the view in line with it. Without the tick after
        // it the buttons have no place yet and Centre would return wrong points.
        AlertView::Sync();
        engine::Engine::Tick(1.0 / 60.0); // the UI lays the box out
    }
    // The centre of a button of the box, in screen pixels.
    Vector2 Centre(const char* button) {
        // The box lives in the scene that is kept alive, under PlatformAlert/Box, with its buttons
        // named Positive and Neutral.
        for (engine::GameObject* root : engine::SceneManager::KeepAliveScene()->roots())
            if (root->name == "PlatformAlert")
                if (engine::Transform* t = root->transform()->Find(std::string("Box/") + button))
                    return t->gameObject()->GetComponent<engine::RectTransform>()->GetRectInCanvas().center();
        ADD_FAILURE() << "no button " << button;
        // A point off the screen, so a click on it cannot hit a button by chance after the
        // failure.
        return {-1, -1};
    }
    std::vector<std::string> taps;
};

TEST_F(AlertViewTest, AClickOnAButtonTapsItAndAClickBesideTapsNothing) {
    ShowAlert();
    // Both centres are kept, since the last check asks for a button at the old place of OK.
    const Vector2 ok = Centre("Positive"), tos = Centre("Neutral");
    EXPECT_GT(ok.x, tos.x); // OK on the right
    EXPECT_FALSE(AlertView::Click(Vector2(5, 5)));
    EXPECT_FALSE(AlertView::Click(Vector2(640, 360))); // the box's middle, no button
    EXPECT_TRUE(taps.empty());
    EXPECT_TRUE(AlertView::Click(tos));
    EXPECT_EQ(taps, std::vector<std::string>{"ToS"});
    EXPECT_FALSE(AlertView::IsUp());
    ShowAlert();
    EXPECT_TRUE(AlertView::Click(Centre("Positive")));
    EXPECT_EQ(taps, (std::vector<std::string>{"ToS", "OK"}));
    AlertView::Sync();
    EXPECT_FALSE(AlertView::ButtonAt(ok).has_value()); // the box went with the alert
}

// Return values matter here: a key that does nothing reports false and leaves the alert up.
TEST_F(AlertViewTest, EnterTapsThePreferredButtonAndEscapeClosesOnlyACancelableAlert) {
    ShowAlert();
    EXPECT_FALSE(AlertView::Key(KeyCode::Escape));
    EXPECT_TRUE(AlertView::IsUp());
    EXPECT_FALSE(AlertView::Key(KeyCode::Space));
    EXPECT_TRUE(AlertView::Key(KeyCode::Return));
    EXPECT_EQ(taps, std::vector<std::string>{"OK"});
    // The same key now taps the other button, so Enter follows the option and not a fixed button.
    ShowAlert(false, AlertButton::Neutral);
    EXPECT_TRUE(AlertView::Key(KeyCode::Return));
    EXPECT_EQ(taps, (std::vector<std::string>{"OK", "ToS"}));
    ShowAlert(true);
    EXPECT_TRUE(AlertView::Key(KeyCode::Escape));
    EXPECT_FALSE(AlertView::IsUp());
    EXPECT_EQ(taps.size(), 2u); // closed without an action
}

} // namespace
