// Setter floats: a small setter (a lambda holding a pointer) is called straight from the tween's
// record, a bigger one through its std::function; both write, on every step, exactly the value
// that a float tweened in place gets.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

using SetterFloatTest = TweenTest;

struct Row {
    const char* name;
    std::function<void(Tween&)> setUp;
};

TEST_F(SetterFloatTest, SmallAndBigSettersWriteWhatAnInPlaceFloatGetsOnEveryStep) {
    GameObject* owner = GameObject::Create("Owner");
    int updates = 0;
    const std::vector<Row> rows = {
        {"plain", [](Tween&) {}},
        {"relative", [](Tween& t) { t.SetRelative(); }},
        {"endless yoyo", [](Tween& t) { t.SetLoops(-1, LoopType::Yoyo); }},
        {"three restarts", [](Tween& t) { t.SetLoops(3, LoopType::Restart); }},
        {"delayed", [](Tween& t) { t.SetDelay(0.3f); }},
        {"on unscaled time", [](Tween& t) { t.SetUpdate(true); }},
        {"out back", [](Tween& t) { t.SetEase(Ease::OutBack); }},
        {"with an OnUpdate", [&](Tween& t) { t.OnUpdate([&] { ++updates; }); }},
        {"owned", [&](Tween& t) { t.SetTarget(owner); }},
    };
    const size_t n = rows.size();
    std::vector<float> placed(n, 1.0f), small(n, 1.0f), big(n, 1.0f);
    std::vector<Tween> smallTweens;
    const std::string label = "a setter too big to be kept in the record";
    for (size_t r = 0; r < n; ++r) {
        const float end = 2.0f + static_cast<float>(r);
        const float seconds = 0.35f + 0.1f * static_cast<float>(r);
        Tween a = DO::Float(&placed[r], end, seconds);
        float* s = &small[r];
        Tween b = DO::Float([s] { return *s; }, [s](float v) { *s = v; }, end, seconds);
        float* g = &big[r];
        Tween c = DO::Float([g] { return *g; },
                            [g, label](float v) {
                                if (!label.empty()) *g = v;
                            },
                            end, seconds);
        for (Tween* t : {&a, &b, &c})
            rows[r].setUp(*t);
        smallTweens.push_back(b);
    }
    const float steps[] = {0.05f, 0.1f, 0.0f, 0.27f, 0.016f, 0.4f, 0.033f, 0.2f, 0.6f, 0.125f, 1.0f, 0.3f};
    for (size_t k = 0; k < std::size(steps); ++k) {
        Tweens::Step(steps[k], steps[k] * 1.5f);
        for (size_t r = 0; r < n; ++r) {
            SCOPED_TRACE(std::string(rows[r].name) + ", step " + std::to_string(k));
            EXPECT_EQ(small[r], placed[r]);
            EXPECT_EQ(big[r], placed[r]);
        }
    }
    EXPECT_NE(small[2], 1.0f);
    EXPECT_TRUE(smallTweens[2].IsActive()) << "endless";
    EXPECT_FALSE(smallTweens[0].IsActive()) << "completed";
    EXPECT_EQ(small[1], 2.0f + 1.0f + 1.0f) << "relative: start + amount";
    EXPECT_GT(updates, 0);
}

TEST_F(SetterFloatTest, SmallSettersKeepTheirStateThroughKillsRestartsAndReusedSlots) {
    // Slots of killed tweens are used again; each new setter writes only its own float.
    std::vector<float> values(6, 0.0f);
    std::vector<Tween> tweens;
    for (int i = 0; i < 6; ++i) {
        float* v = &values[i];
        tweens.push_back(DO::Float([v] { return *v; }, [v](float x) { *v = x; }, 1, 1).SetEase(Ease::Linear));
    }
    Step(0.5f);
    tweens[1].Kill();
    tweens[4].Restart();
    Step(0.25f);
    EXPECT_FLOAT_EQ(values[0], 0.75f);
    EXPECT_FLOAT_EQ(values[1], 0.5f) << "killed: stays";
    EXPECT_FLOAT_EQ(values[4], 0.25f) << "restarted: from its start again";
    std::vector<float> fresh(3, 5.0f);
    for (int i = 0; i < 3; ++i) {
        float* v = &fresh[i];
        DO::Float([v] { return *v; }, [v](float x) { *v = x; }, 6, 1).SetEase(Ease::Linear);
    }
    Step(0.125f);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(fresh[i], 5.125f) << "fresh " << i;
    EXPECT_FLOAT_EQ(values[0], 0.875f);
}

// A float made one of three ways: written in place, or through a small or a big setter, each
// with the same owner (the in-place float's owner is the setter floats' target).
enum class Way { InPlace, Small, Big };

Tween MakeFloat(Way way, float* v, float end, float seconds, const Object* owner) {
    switch (way) {
    case Way::InPlace:
        return DO::Float(v, end, seconds, owner);
    case Way::Small:
        return DO::Float([v] { return *v; }, [v](float x) { *v = x; }, end, seconds, owner);
    case Way::Big:
        break;
    }
    const std::string label = "a setter too big to be kept in the record";
    return DO::Float([v] { return *v; }, [v, label](float x) { *v = label.empty() ? 0.0f : x; }, end, seconds,
                     owner);
}

struct Scenario {
    const char* name;
    // Makes the tweens on the value (and on a second one) with `make`, steps the pool, and calls
    // `mark` after every step; `owner` is the object the floats belong to.
    std::function<void(const std::function<Tween(float*, float, float)>& make, float* a, float* b,
                       GameObject* owner, const std::function<void()>& mark)>
        play;
};

TEST_F(SetterFloatTest, SmallSettersFollowSequencesTargetsCompletesAndKillsAsInPlaceFloatsDo) {
    const float kSteps[] = {0.1f, 0.2f, 0.05f, 0.3f, 0.15f, 0.25f, 0.4f, 0.1f};
    auto steps = [&](const std::function<void()>& mark, auto&& between) {
        for (size_t k = 0; k < std::size(kSteps); ++k) {
            between(k);
            Tweens::Step(kSteps[k], kSteps[k]);
            mark();
        }
    };
    const std::vector<Scenario> scenarios = {
        {"a restarting sequence of two",
         [&](auto& make, float* a, float* b, GameObject*, auto& mark) {
             engine::Sequence seq = DO::Sequence();
             seq.Append(make(a, 3, 0.3f)).Join(make(b, -2, 0.4f)).Append(make(a, -1, 0.25f)).SetLoops(3);
             steps(mark, [](size_t) {});
         }},
        {"a yoyo sequence",
         [&](auto& make, float* a, float* b, GameObject*, auto& mark) {
             engine::Sequence seq = DO::Sequence();
             seq.Append(make(a, 3, 0.3f).SetEase(Ease::InOutBack))
                 .Insert(0.1f, make(b, 5, 0.2f))
                 .SetLoops(-1, LoopType::Yoyo);
             steps(mark, [](size_t) {});
         }},
        {"completed half way",
         [&](auto& make, float* a, float* b, GameObject*, auto& mark) {
             Tween t = make(a, 4, 1);
             make(b, 2, 1).SetLoops(2, LoopType::Yoyo);
             steps(mark, [&](size_t k) {
                 if (k == 3) t.Complete();
             });
         }},
        {"the owner's tweens killed",
         [&](auto& make, float* a, float* b, GameObject* owner, auto& mark) {
             make(a, 4, 1);
             make(b, 2, 1).SetRelative();
             steps(mark, [&](size_t k) {
                 if (k == 2) Tweens::Kill(owner);
             });
         }},
        {"the owner's tweens completed",
         [&](auto& make, float* a, float* b, GameObject* owner, auto& mark) {
             make(a, 4, 1).SetDelay(0.2f);
             make(b, 2, 3);
             steps(mark, [&](size_t k) {
                 if (k == 4) Tweens::Complete(owner);
             });
         }},
        {"the owner destroyed",
         [&](auto& make, float* a, float* b, GameObject* owner, auto& mark) {
             make(a, 4, 1);
             make(b, 2, 1).SetLoops(-1);
             steps(mark, [&](size_t k) {
                 if (k == 3) DestroyNow(owner);
             });
         }},
        {"paused, played and restarted",
         [&](auto& make, float* a, float* b, GameObject*, auto& mark) {
             Tween t = make(a, 4, 1);
             Tween u = make(b, 2, 0.5f).SetLoops(3, LoopType::Yoyo);
             steps(mark, [&](size_t k) {
                 if (k == 2) {
                     t.Pause();
                     u.Restart();
                 }
                 if (k == 4) t.Play();
                 if (k == 5) t.Restart();
             });
         }},
    };
    for (const Scenario& sc : scenarios) {
        std::vector<float> trace[3];
        for (Way way : {Way::InPlace, Way::Small, Way::Big}) {
            Tweens::Reset();
            float a = 1.0f, b = 0.5f;
            GameObject* owner = GameObject::Create("Owner");
            auto make = [&](float* v, float end, float seconds) {
                return MakeFloat(way, v, end, seconds, owner);
            };
            std::vector<float>& out = trace[static_cast<int>(way)];
            sc.play(make, &a, &b, owner, [&] {
                out.push_back(a);
                out.push_back(b);
            });
        }
        SCOPED_TRACE(sc.name);
        EXPECT_EQ(trace[1], trace[0]) << "small setter";
        EXPECT_EQ(trace[2], trace[0]) << "big setter";
        EXPECT_NE(trace[0].front(), trace[0].back());
    }
}

TEST_F(SetterFloatTest, AThrowingSmallSetterIsReportedAndOnlyItsTweenDies) {
    // Small setters side by side are stepped as one run; one that throws ends only its own tween,
    // whether the fault comes in the run or on the tween's first step.
    struct Value {
        float v = 0;
        int calls = 0;
        float throwAbove = 2; // never
    };
    Value values[6];
    values[1].throwAbove = 0.25f; // in the run
    values[4].throwAbove = 0.05f; // on its first step
    GameObject* crate = GameObject::Create("Crate");
    Tween tweens[6];
    for (int i = 0; i < 6; ++i) {
        Value* x = &values[i];
        tweens[i] = DO::Float([x] { return x->v; },
                              [x](float v) {
                                  ++x->calls;
                                  if (v > x->throwAbove) throw std::runtime_error("broken script");
                                  x->v = v;
                              },
                              1, 1, i == 1 ? crate : nullptr)
                        .SetEase(Ease::Linear);
    }
    LogCapture capture;
    Step(0.1f);
    Step(0.4f);
    Step(0.25f);
    for (int i : {0, 2, 3, 5}) {
        EXPECT_FLOAT_EQ(values[i].v, 0.75f) << "tween " << i;
        EXPECT_EQ(values[i].calls, 3) << "tween " << i;
        EXPECT_TRUE(tweens[i].IsActive()) << "tween " << i;
    }
    EXPECT_FLOAT_EQ(values[1].v, 0.1f);
    EXPECT_EQ(values[1].calls, 2);
    EXPECT_FALSE(tweens[1].IsActive());
    EXPECT_FLOAT_EQ(values[4].v, 0.0f);
    EXPECT_EQ(values[4].calls, 1);
    EXPECT_FALSE(tweens[4].IsActive());
    EXPECT_EQ(capture.Count("Exception in Crate (Transform.setter): broken script"), 1u);
    EXPECT_EQ(capture.Count("Exception in (no object) (setter): broken script"), 1u);
    EXPECT_EQ(capture.lines.size(), 2u);
}

} // namespace
} // namespace tween_test

namespace tween_test {
namespace {

// What the setter of the first float of a row does to the float after it, in the middle of a run
// of small setters. A small setter has no room for more than its float's address, so it meddles
// through the test's `meddle`.
std::function<void(const float*)> meddle;
float spare = 0;

struct Meddle {
    const char* name;
    std::function<void(Tween& next)> act;
};

TEST_F(SetterFloatTest, ASetterThatChangesTheNextFloatOfItsRunIsSeenByThatFloatAtOnce) {
    // Rows of four floats whose small setters are of two kinds of lambda, A A B A, so that the
    // first two are stepped in one go; at the fourth step the first setter meddles with the second
    // float. Small setters and big ones (through std::function) must write the same values on
    // every step.
    const std::vector<Meddle> meddles = {
        {"kill", [](Tween& t) { t.Kill(); }},
        {"complete", [](Tween& t) { t.Complete(); }},
        {"pause", [](Tween& t) { t.Pause(); }},
        {"restart", [](Tween& t) { t.Restart(); }},
        {"ease", [](Tween& t) { t.SetEase(Ease::InOutSine); }},
        {"new tweens", [](Tween&) { DO::Float(&spare, 1, 1); }},
        {"reset", [](Tween&) { Tweens::Reset(); }},
    };
    const std::string label = "a setter too big to be kept in the record";
    for (const Meddle& m : meddles) {
        std::vector<float> trace[2];
        for (int big = 0; big < 2; ++big) {
            Tweens::Reset();
            float v[4] = {0, 0, 0, 0};
            Tween tweens[4];
            for (int k = 0; k < 4; ++k) {
                float* x = &v[k];
                const float end = static_cast<float>(k + 1);
                const float seconds = k == 0 ? 1.0f : 1.5f;
                auto get = [x] { return *x; };
                if (big)
                    tweens[k] = DO::Float(
                        get,
                        [x, label](float f) {
                            *x = label.empty() ? 0.0f : f;
                            meddle(x);
                        },
                        end, seconds);
                else if (k != 2)
                    tweens[k] = DO::Float(
                        get,
                        [x](float f) {
                            *x = f;
                            meddle(x);
                        },
                        end, seconds);
                else
                    tweens[k] = DO::Float(
                        get, [x](float f) { *x = f; }, end, seconds);
            }
            int step = 0;
            meddle = [&](const float* x) {
                if (x == &v[0] && step == 3) m.act(tweens[1]);
            };
            for (; step < 8; ++step) {
                Tweens::Step(0.1f, 0.1f);
                trace[big].insert(trace[big].end(), v, v + 4);
            }
            meddle = nullptr;
        }
        SCOPED_TRACE(m.name);
        EXPECT_EQ(trace[0], trace[1]);
        EXPECT_NE(trace[0][1], trace[0][4 * 7 + 1]) << "the second float moved";
    }
}

} // namespace
} // namespace tween_test
