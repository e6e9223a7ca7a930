#include "gameplay/camera/CameraFollow.h"

#include "tests/gameplay/camera/CameraTestSupport.h"

namespace {

using namespace cameratest;
using Orvane::CanvasPopupTrigger;

// A popup over a 2 m trigger box whose sign stands at scale 2, and two visitors with kinematic
// bodies waiting 10 m away on either side.
class CanvasPopupTriggerTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        popup_ = LoadFixture("Popup");
        sign_ = Find(popup_, "Sign")->transform();
        visitor_ = Find(popup_, "Visitor")->transform();
        other_ = Find(popup_, "Other")->transform();
        Frames();
    }
    float SignScale() const { return sign_->localScale().x; }

    GameObject* popup_ = nullptr;
    Transform* sign_ = nullptr;
    Transform* visitor_ = nullptr;
    Transform* other_ = nullptr;
};

TEST_F(CanvasPopupTriggerTest, EnteringGrowsTheSignFromItsScaleAtCreationAndLeavingShrinksItBack) {
    ExpectNear(popup_->GetComponent<CanvasPopupTrigger>()->DefaultScale, {2, 2, 2}, 0);

    visitor_->SetPosition({0, 0, 0});
    Seconds(0.1);
    EXPECT_GT(SignScale(), 2.0f);
    EXPECT_LT(SignScale(), 2.3f) << "growing over 0.3 s";
    Seconds(0.3);
    ExpectNear(sign_->localScale(), {2.3f, 2.3f, 2.3f}, 1e-4f, "grown by 0.3");

    visitor_->SetPosition({10, 0, 0});
    Seconds(0.05);
    EXPECT_LT(SignScale(), 2.3f);
    EXPECT_GT(SignScale(), 2.0f) << "shrinking over 0.1 s";
    Seconds(0.1);
    ExpectNear(sign_->localScale(), {2, 2, 2}, 1e-4f, "back to its own scale");

    // A visit cut short, then another: the sign grows from its scale at creation, never from
    // where the last tween left it.
    visitor_->SetPosition({0, 0, 0});
    Seconds(0.1);
    visitor_->SetPosition({10, 0, 0});
    Seconds(0.04);
    visitor_->SetPosition({0, 0, 0});
    Seconds(0.5);
    ExpectNear(sign_->localScale(), {2.3f, 2.3f, 2.3f}, 1e-4f, "grown by 0.3 again");
}

TEST_F(CanvasPopupTriggerTest, OneOfTwoVisitorsLeavingShrinksTheSignAlthoughTheOtherStaysIn) {
    visitor_->SetPosition({0.3f, 0, 0});
    other_->SetPosition({-0.3f, 0, 0});
    Seconds(0.5);
    ExpectNear(sign_->localScale(), {2.3f, 2.3f, 2.3f}, 1e-4f, "both in");
    other_->SetPosition({-10, 0, 0});
    Seconds(0.3);
    ExpectNear(sign_->localScale(), {2, 2, 2}, 1e-4f, "one left");
}

} // namespace
