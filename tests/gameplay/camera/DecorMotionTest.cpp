/*
 * Checks decor components by sampling small scenes at chosen game times. The component sits on a
 * child of a parent that is usually turned, so motion in local axes gives other numbers than
 * motion in world axes. A test runs frames until a sample time is reached, then compares the
 * child's rotation or position with a value worked out beside it. Where the motion begins in a
 * start hook, one frame must run before the sampling clock is set.
 */
#include "gameplay/camera/CameraFollow.h"

#include <cmath>

#include "platform/tween/Ease.h"
#include "tests/gameplay/camera/CameraTestSupport.h"

namespace {

using namespace cameratest;

class DecorMotionTest : public CameraTest {
protected:
    // A decor object under a parent, both placed and turned as given, carrying `component`.
    GameObject* MakeDecor(const json& component, Vector3 parentEuler = Vector3(0),
                          Vector3 localPosition = Vector3(0)) {
        // The parent stands at x = 5, so local and world positions differ even when localPosition
        // is left at zero. The child is given no rotation, so in the world it starts out turned
        // exactly as its parent is.
        GameObject* parent = Build(
            {{"name", "Parent"},
             {"transform",
              {{"position", {5, 0, 0}}, {"rotation", {parentEuler.x, parentEuler.y, parentEuler.z}}}},
             {"children", json::array({{{"name", "Decor"},
                                        {"transform",
                                         {{"position", {localPosition.x, localPosition.y, localPosition.z}}}},
                                        {"components", json::array({component})}}})}});
        return Find(parent, "Decor");
    }
    static Quaternion About(float degrees, Vector3 axis) {
        return glm::angleAxis(glm::radians(degrees), axis);
    }
};

TEST_F(DecorMotionTest, TheBoatRocksBetweenThreeAndMinusThreeDegreesEveryThreeSecondsAboutItsSide) {
    Transform* boat = MakeDecor({{"type", "BoatRotator"}}, {0, 40, 0})->transform();
    Frames(); // its start hook
    // The frame just run already counts as motion, so time zero lies one frame back.
    const double start = Time::timeAsDouble() - kFrame;
    struct Point {
        double t;
        float x; // degrees about the local x axis
    };
    // Sine in and out: the middle of each swing is its half-way point.
    for (Point p : {Point{1.5, 0}, Point{3, -3}, Point{4.5, 0}, Point{6, 3}, Point{7.5, 0}, Point{9, -3}}) {
        SCOPED_TRACE(testing::Message() << p.t << " s");
        // The 1e-6 slack keeps rounding in the summed frame times from costing one frame too many.
        while (Time::timeAsDouble() - start < p.t - 1e-6)
            Frames();
        // The yaw of 90 is local: the parent's 40 degrees must not show in it.
        EXPECT_LT(AngleBetween(boat->localRotation(), Quat::Euler(p.x, 90, 0)), 0.2f);
    }
}

TEST_F(DecorMotionTest, ALocalMoverGoesToItsStartPlusTheTranslationAndBackForever) {
    Transform* t =
        MakeDecor({{"type", "LocalMover"}, {"translation", {0, 2, 0}}, {"time", 0.5}}, {0, 0, 90}, {1, 0, 0})
            ->transform();
    Frames(); // its start hook
    const double start = Time::timeAsDouble() - kFrame;
    struct Point {
        double t;
        float y; // local
    };
    // One leg lasts 0.5 s, so y is 2 at 0.5 s, 0 again at 1.0 s and 2 once more at 1.5 s, which
    // shows that a second round has begun.
    for (Point p : {Point{0.25, 1}, Point{0.5, 2}, Point{1.0, 0}, Point{1.25, 1}, Point{1.5, 2}}) {
        SCOPED_TRACE(testing::Message() << p.t << " s");
        while (Time::timeAsDouble() - start < p.t - 1e-6)
            Frames();
        // Under a parent turned 90 degrees about z, a move along world y would change local x, so
        // x staying at 1 shows that the translation is local.
        ExpectNear(t->localPosition(), {1, p.y, 0}, 0.02f);
    }
}

TEST_F(DecorMotionTest, RotatorsTurnAboutTheirLocalAxesByFrameTime) {
    struct Case {
        json component;
        Quaternion afterHalfASecond; // local rotation
    };
    const Case cases[] = {
        {{{"type", "SimpleRotator"}, {"speed", {0, 90, 0}}}, About(45, {0, 1, 0})},
        {{{"type", "SimpleRotator"}, {"speed", {-60, 0, 0}}}, About(-30, {1, 0, 0})},
        {{{"type", "TruckBladeRotator"}}, About(230, {1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component.dump());
        Transform* t = MakeDecor(c.component, {30, 0, 20})->transform();
        // Thirty frames of 1/60 s make half a second: 90 degrees per second gives 45, and the
        // blade's 230 stands for 460 degrees per second.
        Frames(30);
        EXPECT_LT(AngleBetween(t->localRotation(), c.afterHalfASecond), 0.05f);

        // With game time standing still they stand still.
        Time::SetTimeScale(0);
        Frames(30);
        EXPECT_LT(AngleBetween(t->localRotation(), c.afterHalfASecond), 0.05f);
        Time::SetTimeScale(1);
        // Destroying the parent takes the decor with it, and the frame that follows lets the
        // removal happen before the next case builds its own pair.
        Engine::Destroy(t->parent()->gameObject());
        Frames();
    }
}

TEST_F(DecorMotionTest, ATweenRotatorSpinsToMinus360AboutZEverySecondFromItsCreation) {
    // Under a parent turned 30 degrees about z, the spin runs in world angles: from 30 down to
    // -360, the default out-quad ease, starting over every second.
    Transform* t = MakeDecor({{"type", "TweenRotator"}}, {0, 0, 30})->transform();
    // This tween runs from creation and not from a start hook, so no frame is taken off here.
    const double start = Time::timeAsDouble();
    for (double at : {0.25, 0.5, 0.9, 1.25, 1.5}) {
        SCOPED_TRACE(testing::Message() << at << " s");
        while (Time::timeAsDouble() - start < at - 1e-6)
            Frames();
        const double phase = std::fmod(Time::timeAsDouble() - start, 1.0);
        // At phase 0.5 the out-quad ease gives 0.75, so z = 30 - 292.5 = -262.5. The sample at 1.5
        // s has the same phase and must give the same angle. No sample falls on a whole second,
        // where rounding could put the phase at either end of the spin.
        const float z = 30.0f - 390.0f * EvaluateEase(kDefaultEase, static_cast<float>(phase));
        EXPECT_LT(AngleBetween(t->rotation(), About(z, {0, 0, 1})), 0.05f) << "world z " << z;
    }
}

TEST_F(DecorMotionTest, ABillboardFacesTheWayTheGameManagersCameraLooks) {
    GameObject* rig = LoadFixture("Rig");
    Transform* camera = Find(rig, "Main Camera")->transform();
    Transform* sign = MakeDecor({{"type", "Rotate2DToCamera"}}, {10, 70, 0}, {0, 2, 3})->transform();
    Frames(); // its start hook
    // Forward and up together fix the whole rotation, so a sign rolled about its view line would
    // fail too.
    EXPECT_LT(glm::distance(sign->forward(), camera->forward()), 1e-4f);
    EXPECT_LT(glm::distance(sign->up(), camera->up()), 1e-4f);

    // Once the camera has turned, Rotate turns the sign after it.
    camera->SetRotation(Quat::Euler(30, -40, 0));
    Frames(5);
    EXPECT_GT(glm::distance(sign->forward(), camera->forward()), 0.1f) << "only on its start hook and Rotate";
    // No frame runs between this call and the checks, so Rotate has to act at once.
    sign->gameObject()->GetComponent<Orvane::Rotate2DToCamera>()->Rotate();
    EXPECT_LT(glm::distance(sign->forward(), camera->forward()), 1e-4f);
    EXPECT_LT(glm::distance(sign->up(), camera->up()), 1e-4f);
}

TEST_F(DecorMotionTest, ABillboardWithoutAGameManagerKeepsItsRotation) {
    Transform* sign = MakeDecor({{"type", "Rotate2DToCamera"}}, {0, 0, 0})->transform();
    // Turned before the first frame, so that the start hook meets a rotation it could overwrite.
    sign->SetLocalRotation(Quat::Euler(0, 25, 0));
    Frames();
    EXPECT_LT(AngleBetween(sign->localRotation(), Quat::Euler(0, 25, 0)), 1e-3f);
}

} // namespace
