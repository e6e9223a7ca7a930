// The pool's values, bit for bit: 400 tweens of every kind and setting, with kills, completes,
// restarts, pauses, destroyed owners and new tweens along the way, over 600 uneven steps. Every
// value the tweens write after every step is folded into one hash, which must stay the recorded
// one: a faster step may change how the pool works, never what it writes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

// FNV-1a over the bits of what is added.
struct Hash {
    // Each byte is xored in before the multiply, so the order of the adds counts as much as the
    // values: the same numbers added in another order give another hash.
    uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // The raw bits go in, so a difference in the last bit, or 0.0f against -0.0f, already changes
    // the hash.
    void Add(float v) { Bytes(&v, sizeof v); }
    void Add(int v) { Bytes(&v, sizeof v); }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

// What the tweens write into, and the handles to poke at.
struct World {
    std::vector<Transform*> transforms;
    std::vector<GameObject*> owners;
    // Tweens keep raw pointers to elements of these four vectors, so the vectors get their full
    // size here and must not grow or shrink while tweens run.
    std::vector<float> floats = std::vector<float>(600, 0.0f);
    std::vector<int> ints = std::vector<int>(600, 0);
    std::vector<Vector3> vectors = std::vector<Vector3>(600, Vector3(0));
    std::vector<Color> colors = std::vector<Color>(600, Color(1, 1, 1, 1));
    std::vector<Tween> tweens;
    // The weights differ by hook, and the sum is hashed after every step, so a callback that fires
    // a step early or late shows up too.
    int calls = 0; // OnStart, OnUpdate, OnComplete, OnKill and sequence callbacks, weighted
};

// Results are used as vector indices, so n itself must never come out, and n must be above 0.
int Pick(int n) {
    return Random::Range(0, n);
}

// One tween of a kind and settings drawn from the random source, each draw its own statement so
// that the order of the draws is fixed.
void MakeOne(World& w, size_t i) {
    const int kind = Pick(21);
    const int at = Pick(static_cast<int>(w.transforms.size()));
    Transform* t = w.transforms[static_cast<size_t>(at)];
    // The slot follows from i and is not drawn. The first 400 tweens each get their own; later
    // ones wrap round, so i = 645 shares slot 45 with an earlier tween.
    const size_t v = i % w.floats.size();
    float seconds = Random::Range(0.05f, 1.5f);
    // The duration is drawn first and then overwritten, so a zero-length tween (i = 5, 42, 79 and
    // so on) uses up as many draws as any other.
    if (i % 37 == 5) seconds = 0;
    // All three are drawn even for kinds that use one or none of them.
    const float x = Random::Range(-5.0f, 5.0f);
    const float y = Random::Range(-5.0f, 5.0f);
    const float z = Random::Range(-5.0f, 5.0f);
    const Vector3 p(x, y, z);
    float* fp = &w.floats[v];
    int* ip = &w.ints[v];
    Vector3* vp = &w.vectors[v];
    Color* cp = &w.colors[v];
    GameObject* owner = w.owners[v % w.owners.size()];
    const std::string label = "a setter too big to be kept in the record";
    Tween tw;
    switch (kind) {
    case 0:
        tw = DO::Move(t, p, seconds);
        break;
    case 1:
        tw = i % 3 == 0   ? DO::MoveX(t, x, seconds)
             : i % 3 == 1 ? DO::MoveY(t, y, seconds)
                          : DO::MoveZ(t, z, seconds);
        break;
    case 2:
        tw = DO::LocalMove(t, p, seconds);
        break;
    case 3:
        tw = i % 2 ? DO::LocalMoveY(t, y, seconds) : DO::LocalMoveZ(t, z, seconds);
        break;
    case 4:
        tw = DO::Rotate(t, p * 40.0f, seconds);
        break;
    case 5:
        tw = DO::LocalRotate(t, p * 80.0f, seconds, i % 2 ? RotateMode::Beyond360 : RotateMode::Shortest);
        break;
    case 6:
        tw = DO::Scale(t, Vector3(1) + p * 0.1f, seconds);
        break;
    case 7:
        tw = i % 2 ? DO::Scale(t, 1 + x * 0.1f, seconds) : DO::ScaleY(t, 1 + y * 0.1f, seconds);
        break;
    case 8:
        tw = DO::ShakePosition(t, seconds + 0.1f, 0.5f, 10, 90, i % 2 == 0);
        break;
    case 9:
        tw = DO::ShakeRotation(t, seconds + 0.1f, Vector3(20, 40, 10), 8);
        break;
    case 10:
        tw = DO::Float(fp, x, seconds, i % 4 == 0 ? owner : nullptr);
        break;
    case 11:
        tw = DO::Float([fp] { return *fp; }, [fp](float f) { *fp = f; }, x, seconds,
                       i % 4 == 0 ? owner : nullptr);
        break;
    // The captured string makes the lambda bigger than a lone pointer. It is never empty, so the
    // setter always writes f.
    case 12:
        tw = DO::Float([fp] { return *fp; }, [fp, label](float f) { *fp = label.empty() ? 0.0f : f; }, x,
                       seconds, i % 4 == 0 ? owner : nullptr);
        break;
    case 13:
        tw = DO::Int([ip] { return *ip; }, [ip](int n) { *ip = n; }, static_cast<int>(x * 20), seconds);
        break;
    case 14:
        tw = DO::Vector2([vp] { return engine::Vector2(vp->x, vp->y); },
                         [vp](engine::Vector2 u) { vp->x = u.x, vp->y = u.y; }, engine::Vector2(x, y),
                         seconds, owner);
        break;
    case 15:
        tw = DO::Vector3([vp] { return *vp; }, [vp](engine::Vector3 u) { *vp = u; }, p, seconds);
        break;
    case 16:
        tw = DO::Color(
            owner, [cp] { return *cp; }, [cp](Color c) { *cp = c; }, Color(x, y, z, 0.5f), seconds);
        break;
    case 17:
        // Maps x from -5..5 to an end alpha of 0..1; x = 0 gives 0.5.
        tw = DO::Fade(
            owner, [cp] { return *cp; }, [cp](Color c) { *cp = c; }, (x + 5) * 0.1f, seconds);
        break;
    case 18:
        tw = DO::Fade(
            owner, [fp] { return *fp; }, [fp](float f) { *fp = f; }, y, seconds);
        break;
    case 19:
        tw = DO::DelayedCall(
            seconds, [&w] { w.calls += 1000; }, i % 2 == 0);
        break;
    default: {
        // Both floats of the sequence write the same slot. With seconds = 0.5 the move takes 0.6,
        // the joined float 0.25 and the appended float 0.3.
        engine::Sequence seq = DO::Sequence();
        seq.Append(DO::LocalMoveX(t, x, seconds + 0.1f).SetEase(Ease::Linear))
            .Join(DO::Float(fp, y, seconds * 0.5f))
            .AppendCallback([&w] { w.calls += 7; })
            .Append(
                DO::Float([fp] { return *fp; }, [fp](float f) { *fp = f; }, z, 0.3f).SetEase(Ease::InOutBack))
            .InsertCallback(0.2f, [&w] { w.calls += 3; });
        tw = seq;
        break;
    }
    }
    // Delayed calls take none of the settings below and skip their draws as well.
    if (kind == 19) {
        w.tweens.push_back(tw);
        return;
    }
    // 0 to 18 pick an Ease by its number, 19 to 24 leave the default and 25 sets a curve.
    // Reordering the Ease values would therefore change the hash.
    const int ease = Pick(26);
    if (ease < 19) tw.SetEase(static_cast<Ease>(ease));
    if (ease == 25) tw.SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    const int loops = Pick(6);
    const int yoyo = Pick(2);
    // Entry 0 is never read, because loops == 0 leaves SetLoops uncalled; 4 and 5 both mean
    // endless.
    const int loopCounts[] = {1, 1, 2, 3, -1, -1};
    if (loops > 0) tw.SetLoops(loopCounts[loops], yoyo ? LoopType::Yoyo : LoopType::Restart);
    // Four independent bits: 11 is 1 + 2 + 8, so delayed, relative and given a target. The delay
    // is drawn only when its bit is set.
    const int extra = Pick(16);
    if (extra & 1) tw.SetDelay(Random::Range(0.0f, 0.5f));
    if (extra & 2) tw.SetRelative();
    if (extra & 4) tw.SetUpdate(true);
    if ((extra & 8) && kind < 20) tw.SetTarget(owner);
    const int hooks = Pick(24);
    if (hooks == 0) tw.OnStart([&w] { w.calls += 1; });
    if (hooks == 1) tw.OnUpdate([&w] { w.calls += 2; });
    if (hooks == 2) tw.OnComplete([&w] { w.calls += 5; });
    if (hooks == 3) tw.OnKill([&w] { w.calls += 11; });
    w.tweens.push_back(tw);
}

using TweenTraceTest = TweenTest;

// The recorded hash hangs on the exact sequence of draws: one more, one fewer or two swapped, here
// or in MakeOne, shifts what follows.
TEST_F(TweenTraceTest, FourHundredTweensOverSixHundredUnevenStepsWriteTheRecordedValues) {
    World w;
    for (int i = 0; i < 60; ++i) {
        Transform* t = Make("Mover " + std::to_string(i), Vector3(static_cast<float>(i), 0, 1));
        // Movers 4, 9, 14 and so on become children of movers 2, 7, 12, whose scale of 1.5 makes
        // local and world values differ.
        if (i % 5 == 4) {
            t->SetParent(w.transforms[static_cast<size_t>(i - 2)], false);
            w.transforms[static_cast<size_t>(i - 2)]->SetLocalScale(Vector3(1.5f));
        }
        w.transforms.push_back(t);
    }
    for (int i = 0; i < 12; ++i)
        w.owners.push_back(GameObject::Create("Owner " + std::to_string(i)));
    for (size_t i = 0; i < 400; ++i)
        MakeOne(w, i);

    Hash hash;
    for (int k = 0; k < 600; ++k) {
        float dt = Random::Range(0.0f, 0.08f);
        if (k % 13 == 0) dt = 0;
        // Comes after the zero step and wins when both apply, as at k = 585.
        if (k % 97 == 3) dt = 0.7f;
        const float slow = Random::Range(0.5f, 2.0f);
        const int poke = Pick(static_cast<int>(w.tweens.size()));
        // Valid only until MakeOne below grows w.tweens, which may move its elements. The handle
        // may belong to a tween that has already ended.
        Tween& some = w.tweens[static_cast<size_t>(poke)];
        switch (k % 50) {
        case 7:
            some.Kill(k % 100 == 7);
            break;
        case 19:
            some.Complete(k % 100 == 19);
            break;
        case 29:
            some.Restart();
            break;
        case 33:
            some.Pause();
            break;
        case 41:
            some.Play();
            break;
        case 45:
            for (size_t j = 0; j < 10; ++j)
                MakeOne(w, 400 + static_cast<size_t>(k) + j);
            break;
        default:
            break;
        }
        if (k == 250) Tweens::Kill(w.owners[1]);
        if (k == 300) Tweens::Complete(w.owners[2], true);
        // A destroyed owner or transform takes its tweens with it; a new one takes its place.
        if (k == 350) {
            DestroyNow(w.owners[3]);
            // Later MakeOne calls still pick from w.owners, so the destroyed pointer must not stay
            // there.
            w.owners[3] = GameObject::Create("Owner 3 again");
        }
        if (k == 400) {
            // Mover 8 is neither parent nor child of another mover, so the other pointers in
            // w.transforms stay valid. The replacement must be in place before the loop below
            // reads every transform.
            DestroyNow(w.transforms[8]->gameObject());
            w.transforms[8] = Make("Mover 8 again");
        }
        // The pokes come first, so their effect is in this step's values. The two times differ by
        // a factor of 0.5 to 2, which exposes a tween running on the wrong one.
        Tweens::Step(dt, dt * slow);
        for (Transform* t : w.transforms) {
            hash.Add(t->localPosition());
            const Quaternion q = t->localRotation();
            hash.Add(Vector3(q.x, q.y, q.z));
            hash.Add(q.w);
            hash.Add(t->localScale());
        }
        // Untouched slots are hashed too, so a write to the wrong slot is noticed.
        for (size_t j = 0; j < w.floats.size(); ++j) {
            hash.Add(w.floats[j]);
            hash.Add(w.ints[j]);
            hash.Add(w.vectors[j]);
            hash.Add(w.colors[j].r);
            hash.Add(w.colors[j].g);
            hash.Add(w.colors[j].b);
            hash.Add(w.colors[j].a);
        }
        hash.Add(w.calls);
        hash.Add(Tweens::ActiveCount());
    }
    EXPECT_GT(w.calls, 0);
    // A mismatch says only that some value differed, not which one or at which step.
    EXPECT_EQ(hash.h, 3535797002116723008u) << "the values written differ from the recorded ones";
}

} // namespace
} // namespace tween_test
