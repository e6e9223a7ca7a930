/*
 * Checks a routine that carries a transform along a quadratic Bezier curve to a target, eased by
 * an animation curve. Host runs the routine and the mover is the object it moves; the tests
 * advance whole frames and compare positions with the curve's formula. Routines::Count shows
 * whether the routine is still alive. The last argument of Curve chooses between world space
 * (true) and local space (false).
 */
#include "framework/utils/CurveUtils.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::CurveUtils;

// The behaviour the routine runs on, as a stack would host an item's flight. It starts the
// routine inside its per-frame hook, where game code starts its sequences.
class Host : public Behaviour {
public:
    Routine pending;
    bool armed = false;
    // Only stores the routine; Update starts it in the next frame. A second call before that frame
    // replaces the first routine.
    void StartInNextUpdate(Routine routine) {
        pending = std::move(routine);
        armed = true;
    }

protected:
    void Update() override {
        if (!armed) return;
        // Cleared before the start because pending is moved from on the next line and must not be
        // started again in a later frame.
        armed = false;
        StartRoutine(std::move(pending));
    }
};

class CurveUtilsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterType<Host, Behaviour>("CurveHost");
        host_ = GameObject::Create("Host")->AddComponent<Host>();
        mover_ = GameObject::Create("Mover");
    }
    // Quadratic Bezier point for progress t.
    static Vector3 Bezier(Vector3 a, Vector3 c, Vector3 b, float t) {
        // The weights add up to 1: t = 0 gives a, t = 1 gives b, and t = 0.5 gives a quarter of a,
        // half of c and a quarter of b.
        return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * c + t * t * b;
    }
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
    Host* host_ = nullptr;
    GameObject* mover_ = nullptr;
};

TEST_F(CurveUtilsTest, MovesInTheFrameItStartsAndSnapsOntoTheTargetAfterTheLastStep) {
    // A curve that ends at 0.5: the last eased point and the target differ.
    AnimationCurve half = AnimationCurve::Linear(0, 0, 1, 0.5f);
    const Vector3 start(0, 0, 0), control(0, 4, 0), target(2, 0, 0);
    // Three steps of dt fill the duration, so progress runs 1/3, 2/3, 1 and the halving curve
    // turns it into t = 1/6, 1/3, 1/2. At t = 1/2 the point is (0.5, 2, 0), well away from the
    // target (2, 0, 0).
    const float dt = 1.0f / 60.0f, duration = 3 * dt;
    host_->StartInNextUpdate(CurveUtils::Curve(mover_->transform(), control, target, duration, half, true));
    Frames(1);
    // The first step runs at once: progress dt / duration.
    ExpectNear(mover_->transform()->position(), Bezier(start, control, target, half.Evaluate(1.0f / 3)));
    Frames(1);
    ExpectNear(mover_->transform()->position(), Bezier(start, control, target, half.Evaluate(2.0f / 3)));
    Frames(1);
    // Elapsed has reached the duration: the point for t = curve(1), not yet the target.
    ExpectNear(mover_->transform()->position(), Bezier(start, control, target, 0.5f));
    // A fourth frame makes the jump onto the exact target and ends the routine.
    Frames(1);
    ExpectNear(mover_->transform()->position(), target);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(CurveUtilsTest, ZeroDurationPlacesOnTheTargetAtOnce) {
    Frames(1);
    host_->StartRoutine(CurveUtils::Curve(mover_->transform(), {0, 5, 0}, {3, 1, 2}, 0,
                                          AnimationCurve::Linear(0, 0, 1, 1), true));
    // No frame has run since StartRoutine, so the move and the end of the routine both happen
    // inside that call.
    ExpectNear(mover_->transform()->position(), {3, 1, 2});
    EXPECT_EQ(Routines::Count(), 0u);
}

// Start, control and target are the same local point, so the mover must stay there. Had the
// routine written (1, 0, 0) as a world position, the local one would be -9 under a parent at x =
// 10.
TEST_F(CurveUtilsTest, LocalSpaceMovesTheLocalPosition) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    mover_->transform()->SetParent(parent->transform(), false);
    mover_->transform()->SetLocalPosition({1, 0, 0});
    Frames(1);
    host_->StartRoutine(CurveUtils::Curve(mover_->transform(), {1, 0, 0}, {1, 0, 0}, 0.1f,
                                          AnimationCurve::Linear(0, 0, 1, 1), false));
    Frames(10);
    ExpectNear(mover_->transform()->localPosition(), {1, 0, 0});
    ExpectNear(mover_->transform()->position(), {11, 0, 0});
}

TEST_F(CurveUtilsTest, EndsQuietlyWhenTheMovedObjectGoes) {
    Frames(1);
    host_->StartRoutine(CurveUtils::Curve(mover_->transform(), {0, 1, 0}, {5, 0, 0}, 1.0f,
                                          AnimationCurve::Linear(0, 0, 1, 1), true));
    // The host stays alive, so it is the loss of the mover that has to end the routine.
    Destroy(mover_);
    Frames(2);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(CurveUtilsTest, StandsStillWhileGameTimeIsStopped) {
    Frames(1);
    host_->StartRoutine(CurveUtils::Curve(mover_->transform(), {0, 1, 0}, {5, 0, 0}, 0.5f,
                                          AnimationCurve::Linear(0, 0, 1, 1), true));
    // Read after the start, because the first step has already moved the object within
    // StartRoutine.
    const Vector3 before = mover_->transform()->position();
    Time::SetTimeScale(0);
    Frames(30);
    ExpectNear(mover_->transform()->position(), before);
    // The routine waits and does not end: with no game time passing, its elapsed time cannot reach
    // the duration.
    EXPECT_EQ(Routines::Count(), 1u);
}

} // namespace
} // namespace frameworktest
