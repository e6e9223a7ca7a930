#include "gameplay/camera/CameraFollow.h"

#include <cmath>
#include <vector>

#include "tests/gameplay/camera/CameraTestSupport.h"

namespace {

using namespace cameratest;

// One frame of a presentation as seen from outside: seconds since it began, where the camera
// stood, and whether it still presented.
struct Sample {
    double t;
    Vector3 position;
    bool presenting;
};

// The rig, camera and avatar come from the base fixture. The helpers here turn a stretch of frames
// into a list that can be searched by time once it has run.
class CameraFollowTest : public CameraRigTest {
protected:
    // Frames for `seconds` after the call, sampling the camera after each one.
    std::vector<Sample> Record(double seconds) {
        std::vector<Sample> out;
        const double start = Time::timeAsDouble();
        // Rounded rather than cut off, since the division can land just below a whole number and
        // lose a frame.
        for (int f = 0; f < static_cast<int>(std::lround(seconds / kFrame)); ++f) {
            Frames();
            // The first sample is taken one frame after the start, so no sample has a time of
            // exactly zero.
            out.push_back({Time::timeAsDouble() - start, CameraPosition(), camera_->MovingToUnlocked()});
        }
        return out;
    }
    // The last sample taken at or before `t`.
    static const Sample& At(const std::vector<Sample>& samples, double t) {
        // Starts from the first sample, so a time before it, such as 0.0, still gives an answer.
        // The list must not be empty, and the result points into it.
        const Sample* last = &samples.front();
        // Samples are in time order, so the last one that passes is the latest. The small margin
        // accepts a sample that rounding put just past the time asked for.
        for (const Sample& s : samples)
            if (s.t <= t + 1e-6) last = &s;
        return *last;
    }
    // Seconds from the start until the presentation ended (the first sample that no longer
    // presents), or -1.
    static double EndOf(const std::vector<Sample>& samples) {
        for (const Sample& s : samples)
            if (!s.presenting) return s.t;
        return -1;
    }
};

// The follow takes a fixed share of the gap per frame and does not scale it by the frame's length.
// From a gap of 10, one second at 60 frames per second leaves about 0.02 and one second at 30
// leaves about 0.42.
TEST_F(CameraFollowTest, TheFollowClosesItsShareOfTheGapEachFrameWhateverTheFrameTime) {
    struct Case {
        float smoothSpeed;
        double frame; // s
        int frames;
        double gapLeft; // share of the first gap still open
    };
    const Case cases[] = {
        {0.1f, 1.0 / 60, 1, 0.9},
        {0.1f, 1.0 / 60, 60, std::pow(0.9, 60)}, // one second at 60 frames per second
        {0.1f, 1.0 / 30, 30, std::pow(0.9, 30)}, // one second at 30: further behind
        {1.5f, 1.0 / 60, 1, 0.0},                // clamped to 1: a snap
        {-0.5f, 1.0 / 60, 10, 1.0},              // clamped to 0: it never moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smoothSpeed " << c.smoothSpeed << ", " << c.frames
                                        << " frames of " << c.frame << " s");
        camera_->smoothSpeed = c.smoothSpeed;
        avatar_->SetPosition({0, 0, 0});
        // Closes the gap left by the previous case, so that each one starts exactly 10 units
        // behind along x.
        camera_->LerpImmediately();
        avatar_->SetPosition({10, 0, 0});
        for (int i = 0; i < c.frames; ++i)
            Engine::Tick(c.frame);
        const Vector3 desired = avatar_->position() + camera_->offset;
        EXPECT_NEAR(glm::distance(CameraPosition(), desired), 10 * c.gapLeft, 1e-3);
        EXPECT_NEAR(CameraPosition().y, desired.y, 1e-4) << "only the gap along x was open";
    }
}

TEST_F(CameraFollowTest, TheCameraAimsAtTheTargetPlusOffsetPlusTheScaledExtraOffset) {
    camera_->extraOffset = {1, 2, 0};
    camera_->ExtraOffsetMultiplier = 2;
    avatar_->SetPosition({3, 0, 4});
    camera_->LerpImmediately();
    // Target (3, 0, 4), offset (0, 14, -10) and twice the extra offset (1, 2, 0) add up to (5, 18,
    // -6).
    const Vector3 desired{3 + 2, 14 + 4, 4 - 10};
    ExpectNear(CameraPosition(), desired, 1e-4f, "the snap");

    // Following holds it there, and a new multiplier moves it step by step.
    Frames(30);
    ExpectNear(CameraPosition(), desired, 1e-4f, "the follow");
    camera_->ExtraOffsetMultiplier = 0;
    Frames();
    // With the multiplier at 0 the goal becomes (3, 14, -6). One step covers a tenth of the way,
    // so x goes from 5 to 4.8 and y from 18 to 17.6.
    ExpectNear(CameraPosition(), desired + (Vector3(3, 14, -6) - desired) * 0.1f, 1e-4f, "one step");
}

// Freezing holds x and z only against the follow. Both moves that set the camera outright ignore
// it.
TEST_F(CameraFollowTest, AFrozenAxisNeverChangesByFollowingOnlyByASnapOrAPresentation) {
    camera_->LerpImmediately();
    const Vector3 start = CameraPosition();
    camera_->freezeX = true;
    camera_->freezeZ = true;
    avatar_->SetPosition({5, 3, 5});
    Frames(90);
    EXPECT_FLOAT_EQ(CameraPosition().x, start.x);
    EXPECT_FLOAT_EQ(CameraPosition().z, start.z);
    EXPECT_NEAR(CameraPosition().y, 3 + 14, 1e-3) << "the free axis follows";

    camera_->LerpImmediately();
    ExpectNear(CameraPosition(), {5, 17, -5}, 1e-4f, "a snap moves every axis");

    camera_->MoveToPresentation({-6, 0, 8});
    // At 1.5 s the presentation is holding still on its point, so the position can be compared
    // exactly: the point plus the offset.
    Seconds(1.5);
    ExpectNear(CameraPosition(), {-6, 14, -2}, 1e-3f, "a presentation too");
}

// Without a target there is nothing to aim at, so both the follow and the snap leave the camera
// alone. The tolerance of 0 asks for no movement at all.
TEST_F(CameraFollowTest, WithoutATargetTheCameraStandsWhereItIs) {
    camera_->LerpImmediately();
    const Vector3 start = CameraPosition();
    camera_->target = Ref<Transform>();
    Frames(10);
    ExpectNear(CameraPosition(), start, 0, "following");
    camera_->LerpImmediately();
    ExpectNear(CameraPosition(), start, 0, "a snap");

    // A presentation without a target comes back to where the camera stood.
    camera_->MoveToPresentation({8, 0, 8});
    // Just past the 3.2 s that a presentation lasts.
    Seconds(3.3);
    EXPECT_FALSE(camera_->MovingToUnlocked());
    ExpectNear(CameraPosition(), start, 1e-3f, "back from the presentation");

    // A target that is destroyed counts as none.
    camera_->target = Ref<Transform>(avatar_);
    avatar_->SetPosition({4, 0, 0});
    Engine::Destroy(avatar_->gameObject());
    // The reference position is read only after this frame, so any move made while the target was
    // going away does not count.
    Frames();
    const Vector3 last = CameraPosition();
    Frames(10);
    ExpectNear(CameraPosition(), last, 0, "after the target went");
}

// The calculated offset is the camera's place minus the target's: (1, 12, -7) - (1, 0, 1) = (0,
// 12, -8). It replaces the authored one; with the switch off, the authored (0, 5, -5) stays.
TEST_F(CameraFollowTest, OnAwakeTheOffsetComesFromThePlacementInTheSceneWhenAsked) {
    for (bool calculate : {true, false}) {
        SCOPED_TRACE(calculate ? "calculated" : "authored");
        GameObject* rig = Build(
            {{"name", "Rig"},
             {"children",
              json::array({{{"name", "Target"}, {"transform", {{"position", {1, 0, 1}}}}},
                           {{"name", "Camera"},
                            {"transform", {{"position", {1, 12, -7}}}},
                            {"components", json::array({{{"type", "CameraFollow"},
                                                         {"target", "@Target"},
                                                         {"offset", {0, 5, -5}},
                                                         {"calculateOffsetOnAwake", calculate}}})}}})}});
        const Vector3 offset = Find(rig, "Camera")->GetComponent<CameraFollow>()->offset;
        ExpectNear(offset, calculate ? Vector3(0, 12, -8) : Vector3(0, 5, -5), 1e-5f);
        Engine::Destroy(rig);
        Frames();
    }
}

TEST_F(CameraFollowTest, APresentationShowsThePointThenReturnsToWhereTheTargetStood) {
    // The camera thus starts 3 units above the place it returns to, which lets the test tell the
    // presentation's return from the follow's goal.
    camera_->extraOffset = {0, 3, 0}; // the follow adds it; the presentation's moves do not
    avatar_->SetPosition({1, 0, -2});
    camera_->LerpImmediately();
    const Vector3 point{8, -1, 6};
    const Vector3 shown = point + camera_->offset;
    const Vector3 home = avatar_->position() + camera_->offset;

    camera_->MoveToPresentation(point);
    EXPECT_TRUE(camera_->MovingToUnlocked()) << "at once";
    const std::vector<Sample> s = Record(4);

    // Together with the check at 2.8 s this proves that the camera travels, since jumping to the
    // point and back would satisfy the other positions.
    EXPECT_GT(glm::distance(At(s, 0.7).position, shown), 0.1f) << "still on the way at 0.7 s";
    for (double t : {1.41, 1.8, 2.29})
        ExpectNear(At(s, t).position, shown, 1e-3f, "showing the point from 1.4 s to 2.3 s");
    EXPECT_GT(glm::distance(At(s, 2.8).position, home), 0.1f) << "on the way back at 2.8 s";
    ExpectNear(At(s, 3.2).position, home, 1e-3f, "back at 3.2 s");
    // The end shows only on a frame, so it may be seen up to one frame away from 3.2 s.
    EXPECT_NEAR(EndOf(s), 3.2, kFrame + 1e-6) << "the presentation lasts 3.2 s";
    EXPECT_TRUE(At(s, 3.2 - kFrame - 1e-3).presenting);

    // Both moves are glides: no frame jumps (each covers well under a metre here).
    float longestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        longestStep = std::max(longestStep, glm::distance(s[i].position, s[i - 1].position));
    // The way out is about 11.4 units long, so a jump would exceed this limit many times over.
    EXPECT_LT(longestStep, 0.6f);

    // Then the follow takes over again and glides up by the extra offset, 10 % a frame.
    int following = 0;
    // Counts only the frames after the one that ended the presentation, since that frame does not
    // follow yet. After n of them the climb of 3 units has 0.9 to the power n of its height left.
    for (const Sample& x : s)
        following += x.t > EndOf(s) + 1e-6 ? 1 : 0;
    ASSERT_GT(following, 10);
    ExpectNear(s.back().position,
               home + Vector3(0, 3, 0) * (1 - std::pow(0.9f, static_cast<float>(following))), 1e-3f,
               "following again");
}

// The way back is fixed when the presentation starts. The avatar moves 4 units after 1 s, yet the
// camera returns to the old place and then closes the gap by a tenth a frame, 0.4 in the first.
TEST_F(CameraFollowTest, ATargetThatMovedDuringThePresentationIsCaughtUpWithAfterTheReturn) {
    camera_->LerpImmediately();
    const Vector3 home = avatar_->position() + camera_->offset;
    camera_->MoveToPresentation({-8, 0, 5});
    Seconds(1);
    avatar_->SetPosition({4, 0, 0});
    std::vector<Sample> s = Record(2.5);
    const double end = EndOf(s);
    ASSERT_GT(end, 0);
    // Half a frame before the end selects the last sample that was still presenting.
    ExpectNear(At(s, end - kFrame / 2).position, home, 1e-3f, "it returns where the target stood");
    ExpectNear(At(s, end).position, home, 1e-3f, "the last frame of the presentation does not follow");
    const Vector3 now = avatar_->position() + camera_->offset;
    ExpectNear(At(s, end + kFrame).position, home + (now - home) * 0.1f, 1e-3f, "then the follow glides");
}

// The flags are first set the other way round so that the change shows. No frame runs before the
// checks, so the call itself must make it.
TEST_F(CameraFollowTest, APresentationSetsTheAvatarIdle) {
    Animator* animator = Find(rig_, "Avatar")->GetComponent<Animator>();
    animator->SetBool("isRunning", true);
    animator->SetBool("isIdle", false);
    camera_->MoveToPresentation({0, 0, 10});
    EXPECT_FALSE(animator->GetBool("isRunning"));
    EXPECT_TRUE(animator->GetBool("isIdle"));
}

// The second presentation starts 2 s into the first. Everything still pending from the first must
// be dropped, or its return would pull the camera away from the new point.
TEST_F(CameraFollowTest, ASecondPresentationReplacesTheFirstAndRunsItsOwnFullTime) {
    camera_->LerpImmediately();
    const Vector3 home = avatar_->position() + camera_->offset;
    const Vector3 second{6, 0, 9};
    camera_->MoveToPresentation({-6, 0, 9});
    Seconds(2);
    camera_->MoveToPresentation(second);
    const std::vector<Sample> s = Record(3.6);

    // The first one's return (due 0.3 s from here) never comes: the camera heads for the second point.
    EXPECT_LT(glm::distance(At(s, 0.6).position, second + camera_->offset),
              glm::distance(At(s, 0.0).position, second + camera_->offset));
    ExpectNear(At(s, 1.41).position, second + camera_->offset, 1e-3f, "showing the second point");
    // 1.3 s here is 3.3 s after the first start, when an end left over from the first would
    // already have cleared the state.
    EXPECT_TRUE(At(s, 1.3).presenting) << "past the first one's end";
    EXPECT_NEAR(EndOf(s), 3.2, kFrame + 1e-6) << "3.2 s from the second start";
    ExpectNear(At(s, 3.2).position, home, 1e-3f, "back where the target stands");
}

// The presentation runs on scaled game time. Of its 3.2 s, 0.5 s pass before the stop and none
// during it; 2.6 s more make 3.1 s, and the last 0.2 s carry it past the end.
TEST_F(CameraFollowTest, APresentationWaitsWhileGameTimeStandsStill) {
    camera_->LerpImmediately();
    camera_->MoveToPresentation({5, 0, 5});
    Seconds(0.5);
    Time::SetTimeScale(0);
    const Vector3 held = CameraPosition();
    Seconds(5);
    EXPECT_TRUE(camera_->MovingToUnlocked());
    ExpectNear(CameraPosition(), held, 0, "held while time stands still");
    Time::SetTimeScale(1);
    Seconds(2.6);
    EXPECT_TRUE(camera_->MovingToUnlocked()) << "2.6 s of the 3.2 s have run";
    Seconds(0.2);
    EXPECT_FALSE(camera_->MovingToUnlocked());
}

} // namespace

namespace {

// The framing keeps a minimum width across the view at the target: a narrow screen moves the
// camera back along its offset, a wide one keeps the offset as authored.
TEST(CameraFramingTest, TheMultiplierFitsTheWidthAcrossTheView) {
    struct Case {
        const char* name;
        float width, distance, fov, aspect;
        float multiplier;
    };
    // 2 × 10 × tan(45°) = 20 m high at 10 m with a 90° view.
    const Case cases[] = {
        {"wide enough already", 14, 10, 90, 1.0f, 0},
        {"exactly wide enough", 20, 10, 90, 1.0f, 0},
        {"half as wide as asked", 20, 10, 90, 0.5f, 1},
        {"a 9:19.5 phone", 14, 21.63f, 55, 9.0f / 19.5f,
         14.0f / (2 * 21.63f * std::tan(27.5f * 0.0174533f) * 9.0f / 19.5f) - 1},
        {"no view at all", 14, 0, 55, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Orvane::CameraFraming::MultiplierFor(c.width, c.distance, c.fov, c.aspect), c.multiplier,
                    1e-4f)
            << c.name;
}

class CameraFramingRigTest : public CameraRigTest {};

TEST_F(CameraFramingRigTest, ATallScreenStandsTheCameraBackAlongItsOffsetAndKeepsTheTargetsPlace) {
    camera_->extraOffset = camera_->offset;
    auto* framing = Find(rig_, "Main Camera")->AddComponent<Orvane::CameraFraming>();
    framing->follow = engine::Ref<CameraFollow>(camera_);
    framing->minViewWidth = 14;
    auto* lens = camera_->GetComponent<engine::Camera>();
    struct Case {
        int width, height;
        bool movedBack;
    };
    for (const Case& c : {Case{1280, 720, false}, Case{720, 1560, true}, Case{1280, 720, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        Frames(); // the framing follows the new screen size
        camera_->LerpImmediately();
        const float distance = glm::length(CameraPosition() - avatar_->position());
        EXPECT_EQ(distance > glm::length(camera_->offset) + 0.5f, c.movedBack) << distance;
        // Across the view at the target's distance: never under the asked width.
        const float across = 2 * distance * std::tan(lens->fieldOfView * 0.5f * 0.0174533f) * lens->aspect();
        EXPECT_GE(across, 14 - 1e-3f);
        // The avatar stays where it was on the screen.
        const Vector3 onScreen = lens->WorldToViewportPoint(avatar_->position());
        EXPECT_NEAR(onScreen.x, 0.5f, 1e-4f);
        const Vector3 dir = glm::normalize(camera_->offset);
        EXPECT_NEAR(glm::length(glm::cross(glm::normalize(CameraPosition() - avatar_->position()), dir)), 0,
                    1e-4f)
            << "on the offset's line";
    }
    Screen::SetSize(1280, 720);
}

} // namespace
