// Waking and switching: activity in the hierarchy, the hooks that follow it (Awake, OnEnable,
// OnDisable, OnComponentEnable/Disable), and the update lists kept in step with it.
#include <deque>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Types.h"

namespace engine {

static Behaviour* AsBehaviour(Component* c) {
    return EngineAccess::AsBehaviour(c);
}

static bool SceneIsLive(const Scene* s) {
    return s && s->isLoaded() && !s->isAssetScene();
}

void Engine::RegisterBehaviour(Behaviour& b) {
    b.listIndex_ = static_cast<int>(behaviours_.size());
    b.order_ = nextOrder_++;
    // A class that was never registered may override anything.
    b.frameHooks_ = b.Type() ? b.Type()->frameHooks : static_cast<unsigned char>(kAllFrameHooks);
    behaviours_.push_back(&b);
}

// ---------------------------------------------------------------- update lists

void Engine::SyncUpdateLists(Behaviour& b) {
    const GameObject* g = b.gameObject();
    const bool live = b.started_ && b.enabled_ && g && g->activeInHierarchy_ && !b.destroyed_;
    const unsigned char want = live ? b.frameHooks_ : 0;
    const unsigned char change = want ^ b.inLists_;
    if (!change) return;
    UpdateList* lists[] = {&fixedUpdates_, &updates_, &lateUpdates_};
    const unsigned char bits[] = {kFixedUpdateHook, kUpdateHook, kLateUpdateHook};
    for (int i = 0; i < 3; ++i) {
        if (!(change & bits[i])) continue;
        if (want & bits[i])
            lists[i]->Insert(&b, b.order_, {g, g->transform()});
        else
            lists[i]->Remove(b.order_);
    }
    b.inLists_ = want;
}

void Engine::SyncUpdateLists(GameObject& obj) {
    for (auto& c : obj.components_)
        if (auto* b = AsBehaviour(c.get())) SyncUpdateLists(*b);
}

void Engine::LeaveUpdateLists(Behaviour& b) {
    if (b.inLists_ & kFixedUpdateHook) fixedUpdates_.Remove(b.order_);
    if (b.inLists_ & kUpdateHook) updates_.Remove(b.order_);
    if (b.inLists_ & kLateUpdateHook) lateUpdates_.Remove(b.order_);
    b.inLists_ = 0;
}

void Engine::Forget(Behaviour& b) {
    LeaveUpdateLists(b);
    if (b.listIndex_ >= 0) {
        behaviours_[static_cast<size_t>(b.listIndex_)] = nullptr;
        b.listIndex_ = -1;
        ++behaviourGaps_;
    }
}

size_t Engine::UpdateListCount(FrameHook hook) {
    switch (hook) {
    case kFixedUpdateHook:
        return fixedUpdates_.Count();
    case kUpdateHook:
        return updates_.Count();
    case kLateUpdateHook:
        return lateUpdates_.Count();
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- activity

void Engine::ActivateTree(GameObject& root) {
    Transform* p = root.transform()->parent();
    bool parentActive = p ? p->gameObject()->activeInHierarchy() : SceneIsLive(root.scene());
    // Reused lists, one per nesting depth (hooks may switch objects on and off): pooled copies
    // switch on and off by the hundred, so this must not allocate.
    static std::deque<std::vector<GameObject*>> lists;
    static size_t depth = 0;
    if (depth == lists.size()) lists.emplace_back();
    std::vector<GameObject*>& changed = lists[depth++];
    changed.clear();
    root.UpdateActiveInHierarchy(parentActive, changed);
    // The update lists follow the new activity before any hook runs.
    for (GameObject* g : changed)
        SyncUpdateLists(*g);
    for (size_t i = 0; i < changed.size(); ++i)
        OnActiveChanged(*changed[i], changed[i]->activeInHierarchy_);
    --depth;
}

void Engine::OnActiveChanged(GameObject& obj, bool nowActive) {
    // Hooks may add components; walk by index over the ones present now.
    const size_t n = obj.components_.size();
    if (nowActive) {
        for (size_t i = 0; i < n && i < obj.components_.size(); ++i) {
            if (!obj.activeInHierarchy_) return; // a hook switched it off again
            Component* c = obj.components_[i].get();
            if (auto* b = AsBehaviour(c)) {
                if (!b->awoken_) {
                    b->awoken_ = true;
                    Guarded(b, "Awake", [b] { b->Awake(); });
                }
                if (obj.activeInHierarchy_ && b->enabled_) EnableBehaviour(*b, true);
            } else if (!c->notifiedLive_) {
                // A hook may already have switched this object off and on again.
                c->notifiedLive_ = true;
                c->OnComponentEnable();
            }
        }
    } else {
        for (size_t i = 0; i < n && i < obj.components_.size(); ++i) {
            Component* c = obj.components_[i].get();
            if (auto* b = AsBehaviour(c)) {
                if (b->enableCalled_) {
                    b->enableCalled_ = false;
                    Guarded(b, "OnDisable", [b] { b->OnDisable(); });
                }
            } else if (c->notifiedLive_) {
                c->notifiedLive_ = false;
                c->OnComponentDisable();
            }
        }
        Routines::KillForObject(&obj);
    }
}

void Engine::EnableBehaviour(Behaviour& b, bool enable) {
    GameObject* g = b.gameObject();
    if (!g || !g->activeInHierarchy_) return;
    if (enable && !b.enableCalled_) {
        // Switched on by an earlier hook of the same activation, before its own turn to wake.
        if (!b.awoken_) {
            b.awoken_ = true;
            Guarded(&b, "Awake", [&b] { b.Awake(); });
            if (!g->activeInHierarchy_ || !b.enabled_ || b.enableCalled_) return;
        }
        b.enableCalled_ = true;
        Guarded(&b, "OnEnable", [&b] { b.OnEnable(); });
        if (!b.started_) pendingStart_.push_back(Ref<Behaviour>(b));
    } else if (!enable && b.enableCalled_) {
        b.enableCalled_ = false;
        Guarded(&b, "OnDisable", [&b] { b.OnDisable(); });
    }
}

} // namespace engine
