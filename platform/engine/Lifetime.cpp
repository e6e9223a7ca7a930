// Where objects live and how they go: the object store, scenes and the keep-alive scene,
// destruction at the end of the frame with its hooks, and the list of live objects.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace engine {

static Behaviour* AsBehaviour(Component* c) {
    return EngineAccess::AsBehaviour(c);
}

// ---------------------------------------------------------------- scenes

Scene* Engine::CreateScene(const std::string& name, bool assetScene) {
    scenes_.push_back(std::make_unique<Scene>(name));
    ++GameObject::hierarchyStamp_;
    Scene* s = scenes_.back().get();
    s->asset_ = assetScene;
    if (!assetScene && !activeScene_) {
        activeScene_ = s;
        s->loaded_ = true;
    }
    return s;
}

Scene* Engine::KeepAliveScene() {
    if (!keepAlive_) {
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
        ++GameObject::hierarchyStamp_;
        keepAlive_ = scenes_.back().get();
        keepAlive_->keepAlive_ = true;
        keepAlive_->loaded_ = true;
    }
    return keepAlive_;
}

void Engine::UnloadScene(Scene* scene) {
    if (!scene) return;
    // DestroyNow unlinks each root; objects made by OnDestroy hooks meanwhile go as well, so no
    // object outlives its scene.
    while (!scene->roots_.empty())
        DestroyNow(*scene->roots_.front());
    if (activeScene_ == scene) activeScene_ = nullptr;
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; }),
                  scenes_.end());
    ++GameObject::hierarchyStamp_;
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj->transform()->root()->gameObject();
    Scene* keep = KeepAliveScene();
    if (root->scene() == keep) return;
    RemoveRoot(*root);
    root->SetSceneRecursive(keep);
    keep->roots_.push_back(root);
    ++GameObject::hierarchyStamp_;
}

// ---------------------------------------------------------------- the object store

GameObject* Engine::NewObject(std::string name, Scene* scene, Transform* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* g = owned.get();
    g->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    ++GameObject::hierarchyStamp_;
    if (parent) {
        g->transform_->parent_ = parent;
        parent->children_.push_back(g->transform_);
        g->scene_ = parent->gameObject()->scene();
    } else {
        g->scene_ = scene;
        if (scene) scene->roots_.push_back(g);
    }
    return g;
}

void Engine::RemoveRoot(GameObject& obj) {
    ++GameObject::hierarchyStamp_;
    if (Scene* s = obj.scene()) {
        auto& r = s->roots_;
        auto it = std::find(r.begin(), r.end(), &obj);
        if (it != r.end()) r.erase(it);
    }
}

void Engine::CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) {
    out.push_back(&obj);
    for (Transform* c : obj.transform_->children_)
        CollectSubtree(*c->gameObject(), out);
}

std::vector<GameObject*> Engine::LiveObjects() {
    // The list holds until an object joins, leaves or moves in a tree or a scene comes or goes;
    // until then it is handed out again as it was.
    static std::vector<GameObject*> out;
    static uint64_t listedAt = 0;
    static bool listed = false;
    if (listed && listedAt == GameObject::hierarchyStamp_) return out;
    // Tree order, root by root: each object before its children, siblings in order. Walked with a
    // stack of children still to visit rather than by recursion, straight into the one list.
    // The walk reads two lines of each transform (its object and its children), which it asks
    // for together for all the children of an object as soon as it has their list, and it asks
    // for the line of each object that a component look-up reads: the callers look the listed
    // objects' components up next.
    out.clear();
    static std::vector<std::pair<Transform* const*, Transform* const*>> stack;
    auto askForChildren = [](const std::vector<Transform*>& children) {
        for (const Transform* c : children) {
            __builtin_prefetch(&c->gameObject_);
            __builtin_prefetch(&c->children_);
        }
    };
    auto list = [](GameObject* g) {
        __builtin_prefetch(&g->components_);
        out.push_back(g);
    };
    for (auto& s : scenes_) {
        if (s->isAssetScene()) continue;
        for (GameObject* r : s->roots_) {
            list(r);
            const auto& top = r->transform_->children_;
            if (top.empty()) continue;
            askForChildren(top);
            stack.clear();
            stack.emplace_back(top.data(), top.data() + top.size());
            while (!stack.empty()) {
                auto& [next, end] = stack.back();
                if (next == end) {
                    stack.pop_back();
                    continue;
                }
                Transform* t = *next++;
                list(t->gameObject_);
                const auto& children = t->children_;
                if (!children.empty()) {
                    askForChildren(children);
                    stack.emplace_back(children.data(), children.data() + children.size());
                }
            }
        }
    }
    listedAt = GameObject::hierarchyStamp_;
    listed = true;
    return out;
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Object* obj) {
    if (!obj || obj->destroyPending_ || obj->destroyed_) return;
    if (dynamic_cast<Transform*>(obj)) {
        Debug::LogError("Destroying a transform is not permitted; destroy its game object instead.");
        return;
    }
    GameObject* owner = dynamic_cast<GameObject*>(obj);
    if (!owner) {
        auto* c = dynamic_cast<Component*>(obj);
        if (!c) {
            // Materials, sprites and the like belong to their stores.
            Debug::LogError("Only game objects and components can be destroyed, not '" + obj->name + "'.");
            return;
        }
        owner = c->gameObject();
    }
    if (owner && owner->scene() && owner->scene()->isAssetScene()) {
        // A template is shared by every later copy; destroying it would break them all.
        Debug::LogError("Destroying a template is not permitted: '" + owner->name + "'.");
        return;
    }
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(Ref<Object>(obj));
}

void Engine::DestroyNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* g : subtree)
        g->destroyPending_ = true;
    for (GameObject* g : subtree)
        for (auto& l : destroyListeners_)
            l(*g);
    // Hooks: OnDisable for the live ones, then OnDestroy for the woken ones.
    for (GameObject* g : subtree) {
        if (g->activeInHierarchy_) {
            g->activeInHierarchy_ = false;
            ++GameObject::activityStamp_;
            SyncUpdateLists(*g);
            OnActiveChanged(*g, false);
        }
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = AsBehaviour(g->components_[i].get()); b && b->awoken_)
                Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
    for (GameObject* g : subtree)
        Routines::KillForObject(g);
    // Unlink the root, then free children before parents.
    if (Transform* p = root.transform_->parent_) {
        auto& list = p->children_;
        list.erase(std::find(list.begin(), list.end(), root.transform_));
        root.transform_->parent_ = nullptr;
        ++GameObject::hierarchyStamp_;
    } else {
        RemoveRoot(root);
    }
    for (GameObject* g : subtree) {
        g->destroyed_ = true;
        for (auto& c : g->components_) {
            c->destroyed_ = true;
            if (auto* b = AsBehaviour(c.get())) Forget(*b);
        }
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        g->transform_->children_.clear();
        size_t idx = g->ownerIndex_;
        std::unique_ptr<GameObject> doomed = std::move(objects_[idx]);
        if (idx != objects_.size() - 1) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->ownerIndex_ = idx;
        }
        objects_.pop_back();
    }
}

void Engine::DestroyPending() {
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(pendingDestroy_);
        for (const Ref<Object>& handle : batch) {
            Object* o = handle.Get();
            if (!o || o->destroyed_) continue; // went with an earlier entry's subtree
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                DestroyNow(*g);
                continue;
            }
            auto* c = static_cast<Component*>(o);
            GameObject* g = c->gameObject();
            if (auto* b = AsBehaviour(c)) {
                if (b->enableCalled_) {
                    b->enableCalled_ = false;
                    Guarded(b, "OnDisable", [b] { b->OnDisable(); });
                }
                if (b->awoken_) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
                Forget(*b);
                Routines::StopAll(*b);
            } else if (c->notifiedLive_) {
                c->notifiedLive_ = false;
                c->OnComponentDisable();
            }
            c->destroyed_ = true;
            auto& list = g->components_;
            const auto at = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            g->Detach(static_cast<size_t>(at - list.begin()));
        }
    }
    if (behaviourGaps_ > 64 && behaviourGaps_ * 4 > behaviours_.size()) {
        size_t w = 0;
        for (Behaviour* b : behaviours_)
            if (b) {
                b->listIndex_ = static_cast<int>(w);
                behaviours_[w++] = b;
            }
        behaviours_.resize(w);
        behaviourGaps_ = 0;
    }
}

} // namespace engine
