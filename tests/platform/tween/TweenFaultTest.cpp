// Game code that throws from a tween (a callback, a sequence step, a delayed call, a getter or a
// setter): the fault is logged with the tween's object and the hook, and the pool goes on.
#include <functional>
#include <stdexcept>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

using TweenFaultTest = TweenTest;

[[noreturn]] void Throw() {
    throw std::runtime_error("broken script");
}

struct FaultCase {
    const char* name;
    const char* hook;  // as the fault line names it
    const char* where; // the object path the fault line names
    // Makes the faulty tween on `t` (a transform named "Crate"); it would move t to y = 1 in 1 s.
    std::function<Tween(Transform* t)> make;
    bool tweenDies; // the faulty tween dies at its fault instead of running to its end
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::string PrintName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

class TweenFaultCases : public TweenTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TweenFaultCases, IsLoggedWithItsObjectAndHookAndEveryOtherTweenRunsOn) {
    const FaultCase& fc = GetParam();
    Transform* before = Make("Before");
    Transform* crate = Make("Crate");
    Transform* after = Make("After");
    bool afterDone = false;
    DO::LocalMoveX(before, 1, 1).SetEase(Ease::Linear);
    Tween faulty = fc.make(crate);
    DO::LocalMoveX(after, 1, 1).SetEase(Ease::Linear).OnComplete([&] { afterDone = true; });
    LogCapture capture;
    Step(0.5f);
    // The tweens on either side of the fault moved in the same step.
    EXPECT_FLOAT_EQ(before->localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(after->localPosition().x, 0.5f);
    Step(0.5f);
    Step(0.5f);
    EXPECT_EQ(before->localPosition().x, 1);
    EXPECT_EQ(after->localPosition().x, 1);
    EXPECT_TRUE(afterDone);
    // A tween of a transform is named by its object and the Transform type; one of no object by
    // its hook alone.
    const std::string where = fc.where;
    const std::string expected = "Exception in " + where + " (" +
                                 (where == "(no object)" ? "" : "Transform.") + fc.hook + "): broken script";
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_EQ(capture.Count(expected), capture.lines.size()) << capture.lines[0];
    if (fc.tweenDies) {
        EXPECT_EQ(capture.lines.size(), 1u) << "the faulty tween dies at its first fault";
        EXPECT_EQ(crate->localPosition().y, 0) << "nothing written after the fault";
    } else {
        EXPECT_EQ(crate->localPosition().y, 1) << "the faulty tween ran to its end";
    }
    EXPECT_FALSE(faulty.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TweenFaultCases,
    ::testing::Values(
        FaultCase{"OnStart", "OnStart", "Crate",
                  [](Transform* t) { return DO::LocalMoveY(t, 1, 1).OnStart(Throw); }, false},
        FaultCase{"OnUpdate", "OnUpdate", "Crate",
                  [](Transform* t) { return DO::LocalMoveY(t, 1, 1).OnUpdate(Throw); }, false},
        FaultCase{"OnComplete", "OnComplete", "Crate",
                  [](Transform* t) { return DO::LocalMoveY(t, 1, 1).OnComplete(Throw); }, false},
        FaultCase{"OnKill", "OnKill", "Crate",
                  [](Transform* t) { return DO::LocalMoveY(t, 1, 1).OnKill(Throw); }, false},
        FaultCase{"SequenceCallback", "InsertCallback", "Crate",
                  [](Transform* t) {
                      engine::Sequence seq = DO::Sequence();
                      seq.Insert(0, DO::LocalMoveY(t, 1, 1)).InsertCallback(0.25f, Throw).SetTarget(t);
                      return Tween(seq);
                  },
                  false},
        FaultCase{"DelayedCallOfNoObject", "DelayedCall", "(no object)",
                  [](Transform* t) {
                      DO::LocalMoveY(t, 1, 1);
                      return DO::DelayedCall(0.25f, Throw);
                  },
                  false},
        FaultCase{"Getter", "getter", "Crate",
                  [](Transform* t) {
                      return DO::Float([]() -> float { Throw(); },
                                       [t](float v) {
                                           t->SetLocalPosition({0, v, 0});
                                       },
                                       1, 1, t);
                  },
                  true},
        FaultCase{"Setter", "setter", "Crate",
                  [](Transform* t) {
                      return DO::Float([] { return 0.0f; },
                                       [t](float v) {
                                           if (v > 0.25f) Throw();
                                           t->SetLocalPosition({0, v, 0});
                                       },
                                       1, 1, t)
                          .SetEase(Ease::Linear);
                  },
                  true}),
    PrintName);

TEST_F(TweenFaultTest, AFaultIsNamedByTheComponentOrTheGameObjectTheTweenBelongsTo) {
    GameObject* ring = GameObject::Create("Ring");
    Transform* pad = Make("Pad");
    LogCapture capture;
    DO::DelayedCall(0.1f, Throw).SetTarget(ring); // a game object: named by its path
    DO::DelayedCall(0.1f, Throw).SetTarget(pad);  // a component (here a transform)
    Step(0.2f);
    EXPECT_EQ(capture.Count("Exception in Ring (Transform.DelayedCall): broken script"), 1u);
    EXPECT_EQ(capture.Count("Exception in Pad (Transform.DelayedCall): broken script"), 1u);
}

TEST_F(TweenFaultTest, AThrowingCallbackLeavesTheFrameAndTheNextFrameRunning) {
    RegisterTweenSystem();
    Transform* t = Make("Chest");
    int updates = 0;
    Tween tw = DO::LocalMoveX(t, 1, 1).SetEase(Ease::Linear).OnUpdate([&] {
        ++updates;
        Throw();
    });
    LogCapture capture;
    for (int i = 0; i < 70 && tw.IsActive(); ++i)
        Engine::Tick(1.0 / 60.0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(t->localPosition().x, 1);
    EXPECT_GE(updates, 60);
    EXPECT_EQ(capture.Count("Exception in Chest (Transform.OnUpdate): broken script"),
              static_cast<size_t>(updates));
}

TEST_F(TweenFaultTest, AThrowingSetterAmongOtherSetterFloatsStopsOnlyItsOwnTween) {
    // Setter floats side by side are stepped as one run; a fault in the middle of it ends only the
    // faulty tween, the others move in the same step and on to their ends.
    float values[5] = {0, 0, 0, 0, 0};
    int calls[5] = {0, 0, 0, 0, 0};
    Tween tweens[5];
    for (int i = 0; i < 5; ++i) {
        float* slot = &values[i];
        int* count = &calls[i];
        const bool faulty = i == 1 || i == 3;
        tweens[i] = DO::Float([slot] { return *slot; },
                              [slot, count, faulty](float v) {
                                  ++*count;
                                  if (faulty && v > 0.25f) Throw();
                                  *slot = v;
                              },
                              1, 1)
                        .SetEase(Ease::Linear);
    }
    LogCapture capture;
    Step(0.1f); // every tween starts and writes once
    Step(0.4f);
    for (int i : {0, 2, 4})
        EXPECT_FLOAT_EQ(values[i], 0.5f) << "tween " << i;
    for (int i : {1, 3}) {
        EXPECT_FLOAT_EQ(values[i], 0.1f) << "tween " << i;
        EXPECT_FALSE(tweens[i].IsActive()) << "tween " << i;
    }
    EXPECT_EQ(capture.Count("Exception in (no object) (setter): broken script"), 2u);
    Step(0.25f);
    Step(0.5f);
    for (int i = 0; i < 5; ++i) {
        const bool faulty = i == 1 || i == 3;
        EXPECT_FLOAT_EQ(values[i], faulty ? 0.1f : 1.0f) << "tween " << i;
        EXPECT_EQ(calls[i], faulty ? 2 : 4) << "tween " << i;
    }
    EXPECT_EQ(capture.lines.size(), 2u);
}

} // namespace
} // namespace tween_test
