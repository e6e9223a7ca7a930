/*
 * Gathers the workers of the mills into one flat list at creation, then spreads their strikes over
 * time and derives the production cap from how many of them are active. A mill holds the tier of
 * its own group and hands it to the workers and their trees, replaying the trees' pop-up. The cap
 * formula takes no tier, and Initialize has to run again when the set of active workers changes.
 */
#include "gameplay/buildings/LumbermanFactory.h"

#include <algorithm>
#include <cmath>

#include "framework/persistence/Storage.h"
#include "gameplay/core/Requests.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/DO.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {
constexpr int kMaxTier = 2;
// A tree pops up over this long, each worker's this much after the previous one.
constexpr float kPopDuration = 0.8f;
constexpr float kPopStagger = 0.2f;
} // namespace

// The base grows by a floored fifth of itself per unit of LT: n = 3 and LT = 2 give 30 + 2 * 6 =
// 42. From n = 5 on the base is linear, 70 for 5; n = 0 takes the same branch and gives 20.
int LumbermanFactory::CapFor(int n, int LT) {
    int base = 0;
    switch (n) {
    case 1:
        base = 5;
        break;
    case 2:
        base = 20;
        break;
    case 3:
        base = 30;
        break;
    case 4:
        base = 50;
        break;
    default:
        base = 10 * n + 20;
        break;
    }
    return base + LT * static_cast<int>(std::floor(static_cast<float>(base) * 0.2f));
}

void LumbermanFactory::Awake() {
    workers_.clear();
    for (const auto& ref : singleMills)
        if (const SingleMill* mill = ref.Get())
            for (const auto& worker : mill->workers)
                workers_.push_back(worker);
    // The list has to be filled before Initialize, which gives up on an empty one.
    Factory::Awake();
    Initialize();
}

void LumbermanFactory::Initialize() {
    if (workers_.empty()) {
        engine::Debug::LogError("Workers array is empty");
        return;
    }
    std::vector<Lumberman*> active;
    for (const auto& ref : workers_)
        if (Lumberman* w = ref.Get(); w && w->gameObject()->activeInHierarchy()) active.push_back(w);
    const float now = engine::Time::time();
    const float n = static_cast<float>(active.size());
    // Four active workers at an interval of 2 get offsets of 0, 0.5, 1 and 1.5 seconds. With none
    // active the loop body, and so the division by n, is not reached.
    for (size_t i = 0; i < active.size(); ++i)
        active[i]->nextHit = now + static_cast<float>(i) * (attackInterval / n);
    SetProductionCap(CapFor(static_cast<int>(active.size()), Storage::LevelTotal.Value()));
}

void LumbermanFactory::Describe(engine::TypeBuilder<LumbermanFactory>& t) {
    t.Field("singleMills", &LumbermanFactory::singleMills)
        .Field("attackInterval", &LumbermanFactory::attackInterval)
        .Field("stack", &LumbermanFactory::stack);
    t.Method("Initialize", &LumbermanFactory::Initialize);
}

void SingleMill::SetLevel(int level) {
    level = std::min(level, kMaxTier);
    currentLevel_ = level;
    for (size_t i = 0; i < workers.size(); ++i) {
        Lumberman* worker = workers[i].Get();
        if (!worker) continue;
        worker->SetLumbermanLevel(level);
        Tree* tree = worker->tree.Get();
        if (!tree) continue;
        tree->SetLevel(level);
        engine::Transform* shake = tree->shakeTransform.Get();
        if (!shake) continue;
        // A pop still running from an earlier tier change would fight the new one over the same
        // scale.
        engine::Tweens::Kill(shake);
        tree->SetIsScalingUp(true);
        shake->SetLocalScale(engine::Vector3(0));
        engine::Ref<Tree> treeRef(tree);
        // The delay follows the worker's slot: the third one (i = 2) starts after 0.4 s. Slots
        // skipped above leave a gap in the rhythm.
        engine::DO::Scale(shake, 1.0f, kPopDuration)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(kPopStagger * static_cast<float>(i))
            .OnStart([] { Requests::PlaySound("LUMBERMAN_SPAWN", 0.2f, 1.0f); })
            .OnComplete([treeRef] {
                if (Tree* t = treeRef.Get()) t->SetIsScalingUp(false);
            });
    }
}

void SingleMill::Describe(engine::TypeBuilder<SingleMill>& t) {
    t.Field("workers", &SingleMill::workers).Field("CurrentLevel", &SingleMill::currentLevel_);
    t.Method("SetLevel", &SingleMill::SetLevel).Method("UnlockUpgrade", &SingleMill::UnlockUpgrade);
}

} // namespace Orvane
