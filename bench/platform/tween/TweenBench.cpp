// One frame of 10,000 running tweens, in the pool and in tweeny on the same work: the same
// start and end values, the same out-quad ease, running back and forth without end, and the
// values written to the same places (transforms' local positions, a float array).
#include <vector>

#include <benchmark/benchmark.h>
#include <tweeny.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/tween/DO.h"

namespace {

using namespace engine;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kFrameMs = 16;

struct Work {
    Vector3 from, to;
    float seconds;
};

std::vector<Work> MakeWork() {
    Random::InitState(42);
    std::vector<Work> w(kTweens);
    for (Work& x : w) {
        x.from =
            Vector3(Random::Range(-50.0f, 50.0f), Random::Range(0.0f, 5.0f), Random::Range(-50.0f, 50.0f));
        x.to = x.from +
               Vector3(Random::Range(-5.0f, 5.0f), Random::Range(0.0f, 2.0f), Random::Range(-5.0f, 5.0f));
        x.seconds = Random::Range(1.0f, 3.0f);
    }
    return w;
}

std::vector<Transform*> MakeTransforms(const std::vector<Work>& work) {
    Engine::Reset();
    Tweens::Reset();
    Engine::CreateScene("Bench");
    std::vector<Transform*> out;
    out.reserve(work.size());
    for (const Work& w : work) {
        Transform* t = GameObject::Create("Mover")->transform();
        t->SetLocalPosition(w.from);
        out.push_back(t);
    }
    return out;
}

void Finish(benchmark::State& state) {
    // Seconds per tween per frame (shown in ns).
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Tweens::Reset();
    Engine::Reset();
}

// The pool: local-position tweens of 10,000 transforms.
void BM_PoolLocalMove(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    const std::vector<Transform*> ts = MakeTransforms(work);
    Tweens::SetCapacity(kTweens, 10);
    for (size_t i = 0; i < ts.size(); ++i)
        DO::LocalMove(ts[i], work[i].to, work[i].seconds).SetLoops(-1, LoopType::Yoyo);
    Tweens::Step(kFrame, kFrame); // every tween reads its start
    for (auto _ : state)
        Tweens::Step(kFrame, kFrame);
    benchmark::DoNotOptimize(ts[0]->localPosition());
    Finish(state);
}
BENCHMARK(BM_PoolLocalMove)->Unit(benchmark::kMicrosecond);

// tweeny: three-value tweens stepped one frame, each written into its transform.
void BM_TweenyLocalMove(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    const std::vector<Transform*> ts = MakeTransforms(work);
    std::vector<tweeny::tween<float, float, float>> tweens;
    tweens.reserve(work.size());
    for (const Work& w : work)
        tweens.push_back(tweeny::from(w.from.x, w.from.y, w.from.z)
                             .to(w.to.x, w.to.y, w.to.z)
                             .during(static_cast<uint16_t>(w.seconds * 1000))
                             .via(tweeny::easing::quadraticOut));
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            auto& tw = tweens[i];
            const auto& v = tw.step(kFrameMs);
            ts[i]->SetLocalPosition(Vector3(v[0], v[1], v[2]));
            // Back and forth without end, as the pool's yoyo loops do.
            if (tw.progress() >= 1.0f)
                tw.backward();
            else if (tw.progress() <= 0.0f)
                tw.forward();
        }
    }
    benchmark::DoNotOptimize(ts[0]->localPosition());
    Finish(state);
}
BENCHMARK(BM_TweenyLocalMove)->Unit(benchmark::kMicrosecond);

// The pool: float tweens through a setter into an array, the setter made for each float's slot
// by `makeSetter(base, slot)`.
template <typename MakeSetter>
void RunPoolFloat(benchmark::State& state, MakeSetter makeSetter) {
    const std::vector<Work> work = MakeWork();
    Engine::Reset();
    Tweens::Reset();
    Tweens::SetCapacity(kTweens, 10);
    std::vector<float> values(work.size());
    float* const base = values.data();
    for (size_t i = 0; i < work.size(); ++i) {
        values[i] = work[i].from.x;
        float* slot = &values[i];
        DO::Float([slot] { return *slot; }, makeSetter(base, slot), work[i].to.x, work[i].seconds)
            .SetLoops(-1, LoopType::Yoyo);
    }
    Tweens::Step(kFrame, kFrame);
    for (auto _ : state)
        Tweens::Step(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    Finish(state);
}

// The pool: a lambda holding the float's address, kept in the tween's record.
void BM_PoolFloat(benchmark::State& state) {
    RunPoolFloat(state, [](float*, float* slot) { return [slot](float v) { *slot = v; }; });
}
BENCHMARK(BM_PoolFloat)->Unit(benchmark::kMicrosecond);

// The pool: the same through a setter too big to be kept in the record (it holds two pointers),
// so called through its std::function.
void BM_PoolFloatBigSetter(benchmark::State& state) {
    RunPoolFloat(state,
                 [](float* base, float* slot) { return [base, slot](float v) { base[slot - base] = v; }; });
}
BENCHMARK(BM_PoolFloatBigSetter)->Unit(benchmark::kMicrosecond);

// The pool: plain float tweens written in place into the array, with no setter.
void BM_PoolFloatInPlace(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    Engine::Reset();
    Tweens::Reset();
    Tweens::SetCapacity(kTweens, 10);
    std::vector<float> values(work.size());
    for (size_t i = 0; i < work.size(); ++i) {
        values[i] = work[i].from.x;
        DO::Float(&values[i], work[i].to.x, work[i].seconds).SetLoops(-1, LoopType::Yoyo);
    }
    Tweens::Step(kFrame, kFrame);
    for (auto _ : state)
        Tweens::Step(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    Finish(state);
}
BENCHMARK(BM_PoolFloatInPlace)->Unit(benchmark::kMicrosecond);

// tweeny: one-value tweens stepped one frame, each written into the array.
void BM_TweenyFloat(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    std::vector<float> values(work.size());
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(work.size());
    for (const Work& w : work)
        tweens.push_back(tweeny::from(w.from.x)
                             .to(w.to.x)
                             .during(static_cast<uint16_t>(w.seconds * 1000))
                             .via(tweeny::easing::quadraticOut));
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            auto& tw = tweens[i];
            values[i] = tw.step(kFrameMs);
            if (tw.progress() >= 1.0f)
                tw.backward();
            else if (tw.progress() <= 0.0f)
                tw.forward();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(values.data());
    Finish(state);
}
BENCHMARK(BM_TweenyFloat)->Unit(benchmark::kMicrosecond);

// The pool with the game's mix: world moves, scales, rotations and sequences of moves.
void BM_PoolMixed(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    const std::vector<Transform*> ts = MakeTransforms(work);
    Tweens::SetCapacity(kTweens + kTweens / 4, kTweens / 4); // a sequence holds two tweeners
    for (size_t i = 0; i < ts.size(); ++i) {
        Transform* t = ts[i];
        const Work& w = work[i];
        switch (i % 4) {
        case 0:
            DO::Move(t, w.to, w.seconds).SetLoops(-1, LoopType::Yoyo);
            break;
        case 1:
            DO::Scale(t, 1.3f, w.seconds).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
            break;
        case 2:
            DO::LocalRotate(t, Vector3(0, 0, -360), w.seconds, RotateMode::Beyond360)
                .SetEase(Ease::Linear)
                .SetLoops(-1);
            break;
        default: {
            engine::Sequence seq = DO::Sequence();
            seq.Append(DO::MoveX(t, w.to.x, w.seconds * 0.5f).SetEase(Ease::Linear))
                .Append(DO::MoveX(t, w.from.x, w.seconds * 0.5f).SetEase(Ease::Linear))
                .SetLoops(-1);
            break;
        }
        }
    }
    Tweens::Step(kFrame, kFrame);
    for (auto _ : state)
        Tweens::Step(kFrame, kFrame);
    Finish(state);
}
BENCHMARK(BM_PoolMixed)->Unit(benchmark::kMicrosecond);

// Sequences waiting between their steps: each has moved its transform and now waits for a
// callback far ahead, as a pickup waits out its delay before it goes.
void BM_PoolSequencesWaiting(benchmark::State& state) {
    const std::vector<Work> work = MakeWork();
    const std::vector<Transform*> ts = MakeTransforms(work);
    Tweens::SetCapacity(kTweens, kTweens);
    int called = 0;
    for (size_t i = 0; i < ts.size(); ++i) {
        engine::Sequence seq = DO::Sequence();
        seq.Append(DO::MoveX(ts[i], work[i].to.x, 0.1f).SetEase(Ease::Linear))
            .AppendInterval(1.0e6f)
            .AppendCallback([&called] { ++called; });
    }
    for (int i = 0; i < 10; ++i) // past the moves
        Tweens::Step(kFrame, kFrame);
    for (auto _ : state)
        Tweens::Step(kFrame, kFrame);
    benchmark::DoNotOptimize(called);
    Finish(state);
}
BENCHMARK(BM_PoolSequencesWaiting)->Unit(benchmark::kMicrosecond);

} // namespace
