/*
 * Runs the object world: it owns game objects and scenes, keeps the transform tree and calls the
 * behaviours' hooks. Changes of activity go through ActivateTree, which settles the flags of a
 * whole branch before it calls hooks; Start is queued and called later by RunStarts. Tick runs the
 * parts of a frame in a fixed order and frees destroyed objects near its end. The flags awoken_,
 * enableCalled_, started_ and notifiedLive_ change before the hook they guard, so a hook may
 * switch objects on and off without being called twice.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <string>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace engine {

// Behaviours without a dynamic cast: this runs for every component at every activation.
static inline Behaviour* AsBehaviour(Component* c) {
    return c && EngineAccess::IsBehaviour(*c) ? static_cast<Behaviour*>(c) : nullptr;
}

// ---------------------------------------------------------------- Behaviour

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // The flag changes before any hook runs, because EnableBehaviour reads it again after Awake.
    // On an inactive object nothing else happens now; the next activation acts on the flag.
    enabled_ = value;
    Engine::EnableBehaviour(*this, value);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

int Behaviour::StartRoutine(Routine routine) {
    // Going inactive kills an object's routines, so none may begin while it is inactive; the
    // caller gets 0 instead of an id.
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogWarning("Routine not started: the game object '" +
                          (gameObject() ? gameObject()->name : std::string("?")) + "' is inactive");
        return 0;
    }
    return Routines::Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(int id) {
    Routines::Stop(id);
}
void Behaviour::StopAllRoutines() {
    Routines::StopAll(*this);
}

// ---------------------------------------------------------------- Transform

void Transform::MarkDirty() {
    // Computing a world matrix cleans the parents first, so below a dirty transform the children
    // are dirty as well. That is why the walk can stop at a child that is already dirty.
    dirty_ = true;
    changeStamp_ = ++stampCounter_;
    for (Transform* c : children_)
        if (!c->dirty_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Read from right to left: scale, then rotation, then translation, and the parent's matrix
        // last. The parent brings its own matrix up to date on the way, up to the first clean
        // ancestor.
        Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(Matrix4x4(1), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_; // roots need no matrix
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the local one is the parent's inverse times the wanted
    // rotation.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1));
}
Vector3 Transform::TransformVector(const Vector3& v) const {
    return Vector3(localToWorldMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
    // A world turn is multiplied on the left and uses the world's axes; a local turn goes on the
    // right and uses the object's own.
    if (worldSpace)
        SetRotation(Quat::Euler(e) * rotation());
    else
        SetLocalRotation(localRotation_ * Quat::Euler(e));
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
    Vector3 d = p - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(Quat::LookRotation(d, up));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        Scene* s = gameObject()->scene();
        if (!s) return 0;
        auto it = std::find(s->roots_.begin(), s->roots_.end(), gameObject());
        return static_cast<int>(it - s->roots_.begin());
    }
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
        // The index is clamped after the removal and so counts places without this transform:
        // moving A to 2 in A, B, C leaves B, C and gives B, C, A.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Scene* s = gameObject()->scene()) {
        auto& list = s->roots_;
        list.erase(std::find(list.begin(), list.end(), gameObject()));
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, gameObject());
    }
}

void Transform::SetAsLastSibling() {
    // The index is far beyond the end on purpose; SetSiblingIndex clamps it to the last place.
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // Takes one name per round and goes down to the first child that has it, without trying later
    // children of the same name. An empty path gives this transform itself, and a missing name
    // ends the loop with null.
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == head) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

void GameObject::SetSceneRecursive(Scene* s) {
    // Each object stores its scene, so the whole branch has to be rewritten. The scenes' root
    // lists are left to the caller.
    scene_ = s;
    for (Transform* c : transform_->children())
        c->gameObject()->SetSceneRecursive(s);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // Hanging a transform below itself or its own descendant would close a loop, and walks up to
    // the root would never end.
    if (p && p->IsChildOf(this)) {
        Debug::LogError("Cannot make an object a child of its own descendant: " + gameObject()->name);
        return;
    }
    // The world placement is read before the links change, since afterwards it would be computed
    // through the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        Engine::RemoveRoot(*go);
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        // The branch takes over the new parent's scene. An object that loses its parent keeps its
        // scene and joins the end of that scene's roots.
        if (p->gameObject()->scene() != go->scene()) go->SetSceneRecursive(p->gameObject()->scene());
    } else if (Scene* s = go->scene()) {
        s->roots_.push_back(go);
    }
    if (worldPositionStays) {
        localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
        localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * wr : wr);
        Vector3 ps = p ? p->lossyScale() : Vector3(1);
        // A world scale of 2 under a parent scale of 4 gives 0.5. An axis on which the parent's
        // scale is zero cannot be solved and gets 0.
        localScale_ =
            Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    }
    MarkDirty();
    // The new parent may differ from the old one in being active, so the flags are worked out
    // again, after links and placement are final.
    Engine::ActivateTree(*go);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string objectName) {
    name = std::move(objectName);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    // The transform is attached like any other component and comes first in components_, which
    // owns it; transform_ only points to it.
    Attach(std::move(t), FindTypeDesc(typeid(Transform)));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string objectName, Scene* scene) {
    if (!scene) scene = Engine::ActiveScene();
    if (!scene) scene = Engine::CreateScene("Untitled");
    GameObject* g = Engine::NewObject(std::move(objectName), scene, nullptr);
    Engine::ActivateTree(*g);
    return g;
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeDesc* type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // A component's description names its exact class (component look-ups rely on it); a class
    // made under a base's description gets its own, or none when it was never registered.
    if (type && std::type_index(typeid(*raw)) != type->type) type = FindTypeDesc(typeid(*raw));
    raw->type_ = type;
    // Slot 0 means no description, so ids are shifted up by one.
    raw->typeSlot_ = type ? type->id + 1 : 0;
    components_.push_back(std::move(c));
    ++componentsStamp_;
    if (auto* b = AsBehaviour(raw)) Engine::RegisterBehaviour(*b);
    if (activeInHierarchy_) {
        if (auto* b = AsBehaviour(raw)) {
            b->awoken_ = true;
            b->Awake();
            // Awake may have switched the object or the behaviour off, so both are tested again
            // before enabling.
            if (activeInHierarchy_ && b->enabled_) Engine::EnableBehaviour(*b, true);
        } else {
            raw->notifiedLive_ = true;
            raw->OnComponentEnable();
        }
    }
    return raw;
}

Component* GameObject::AddComponent(const TypeDesc& type) {
    // A type that cannot be created gives null. On an active object Awake, and OnEnable if
    // enabled, have already run when this returns, so values the caller sets afterwards come too
    // late for them.
    if (!type.create) return nullptr;
    return Attach(type.create(), &type);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Below an inactive parent only this flag changes; no hook runs until the parent is switched
    // on.
    activeSelf_ = value;
    Engine::ActivateTree(*this);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed) {
    // This pass only sets flags and notes the changes, parents before children. ActivateTree calls
    // the hooks afterwards, so they see the whole branch in its new state.
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (Transform* c : transform_->children())
        c->gameObject()->UpdateActiveInHierarchy(now, changed);
}

std::string GameObject::Path() const {
    std::string p = name;
    for (Transform* t = transform_->parent(); t; t = t->parent())
        p = t->gameObject()->name + "/" + p;
    return p;
}

// ---------------------------------------------------------------- Engine

void Engine::AddSystem(Phase phase, std::string name, std::function<void()> fn) {
    systems_.push_back({phase, std::move(name), std::move(fn)});
}
void Engine::AddDestroyListener(std::function<void(GameObject&)> fn) {
    destroyListeners_.push_back(std::move(fn));
}
void Engine::AddResetListener(std::function<void()> fn) {
    resetListeners_.push_back(std::move(fn));
}

void Engine::RunPhase(Phase p) {
    // Systems of the same phase run in the order in which they were added.
    for (auto& s : systems_)
        if (s.phase == p) s.fn();
}

Scene* Engine::CreateScene(const std::string& name, bool assetScene) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    s->asset_ = assetScene;
    // The first ordinary scene made while none is active becomes the active one and counts as
    // loaded, so objects in it can go live at once.
    if (!assetScene && !activeScene_) {
        activeScene_ = s;
        s->loaded_ = true;
    }
    return s;
}

Scene* Engine::KeepAliveScene() {
    if (!keepAlive_) {
        scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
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
}

// The new object is linked but not activated, which lets a caller such as CloneTree fill it first;
// ActivateTree has to follow. With a parent given, the scene argument is ignored in favour of the
// parent's scene.
GameObject* Engine::NewObject(std::string name, Scene* scene, Transform* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* g = owned.get();
    // The object remembers its place in objects_, so DestroyNow can remove it without a search.
    g->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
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
    if (Scene* s = obj.scene()) {
        auto& r = s->roots_;
        auto it = std::find(r.begin(), r.end(), &obj);
        if (it != r.end()) r.erase(it);
    }
}

void Engine::RegisterBehaviour(Behaviour& b) {
    // Behaviours are updated in this order. Removal leaves a null in the list instead of moving
    // entries, so loops by index stay valid while hooks run.
    b.listIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(&b);
}

static bool SceneIsLive(const Scene* s) {
    // Objects in asset scenes, in scenes not yet loaded or in no scene stay inactive, which keeps
    // templates from waking.
    return s && s->isLoaded() && !s->isAssetScene();
}

void Engine::ActivateTree(GameObject& root) {
    Transform* p = root.transform()->parent();
    bool parentActive = p ? p->gameObject()->activeInHierarchy() : SceneIsLive(root.scene());
    // Reused lists, one per nesting depth (hooks may switch objects on and off): pooled copies
    // switch on and off by the hundred, so this must not allocate.
    static std::deque<std::vector<GameObject*>> lists;
    static size_t depth = 0;
    if (depth == lists.size()) lists.emplace_back();
    // Growing a deque at its end keeps references to its elements valid, so a nested call cannot
    // pull this list away.
    std::vector<GameObject*>& changed = lists[depth++];
    changed.clear();
    root.UpdateActiveInHierarchy(parentActive, changed);
    // The flag is read at each turn, not taken from the time of collection, because an earlier
    // hook may have switched the object again.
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
                    b->Awake();
                }
                // Awake may switch off the object or the behaviour, in which case OnEnable is left
                // out.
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
                // The test is on enableCalled_ and not enabled_, so OnDisable is called just for
                // behaviours whose OnEnable call has come.
                if (b->enableCalled_) {
                    b->enableCalled_ = false;
                    b->OnDisable();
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
    // Below an inactive object nothing is called; OnActiveChanged comes back here when the object
    // goes live.
    if (!g || !g->activeInHierarchy_) return;
    if (enable && !b.enableCalled_) {
        // Switched on by an earlier hook of the same activation, before its own turn to wake.
        if (!b.awoken_) {
            b.awoken_ = true;
            b.Awake();
            // Awake may have switched something off, or switched this behaviour off and on again,
            // which has already called OnEnable.
            if (!g->activeInHierarchy_ || !b.enabled_ || b.enableCalled_) return;
        }
        b.enableCalled_ = true;
        b.OnEnable();
        // A behaviour switched off and on before its start can be queued twice; RunStarts drops
        // the second entry. The queue holds references, so one destroyed meanwhile reads as null.
        if (!b.started_) pendingStart_.push_back(Ref<Behaviour>(b));
    } else if (!enable && b.enableCalled_) {
        b.enableCalled_ = false;
        b.OnDisable();
    }
}

void Engine::RunStarts() {
    // Start may enable further behaviours; these land in the fresh queue and are started in the
    // next round of the same call.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Behaviour* b = r.Get();
            // An entry dropped because it is switched off is not lost: the next OnEnable queues it
            // again.
            if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
            b->started_ = true;
            b->Start();
        }
    }
}

void Engine::FixedSteps() {
    Time::fixedAccumulator_ += Time::deltaTime_;
    int steps = 0;
    const float dt = Time::fixedDeltaTime_;
    // With a step of 0.02 and 0.05 gathered, two steps run and 0.01 is kept for the next frame.
    // The 1e-6 lets a step run when rounding left the sum a hair short, and a step of zero would
    // otherwise loop forever.
    while (Time::fixedAccumulator_ >= dt - 1e-6f && dt > 0) {
        if (steps == Time::maximumFixedSteps) {
            Time::fixedAccumulator_ = 0; // drop the rest rather than fall further behind
            break;
        }
        Time::inFixedStep_ = true;
        Time::fixedTime_ += static_cast<double>(dt);
        // The count is taken once per step, so behaviours added by a FixedUpdate wait for a later
        // step.
        const size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->enabled_ && b->gameObject()->activeInHierarchy_) b->FixedUpdate();
        }
        RunPhase(Phase::FixedStep);
        Time::inFixedStep_ = false;
        Time::fixedAccumulator_ -= dt;
        ++steps;
    }
}

void Engine::Tick(double realDeltaSeconds) {
    const float real = static_cast<float>(std::max(0.0, realDeltaSeconds));
    // A long pause is cut to maximumDeltaTime for game time, while realtime_ below takes the full
    // length. A negative delta counts as zero. At a timeScale of 0.5, an uncut frame of 0.02 s
    // moves time_ by 0.01.
    Time::unscaledDeltaTime_ = std::min(real, Time::maximumDeltaTime);
    Time::deltaTime_ = Time::unscaledDeltaTime_ * Time::timeScale_;
    Time::time_ += static_cast<double>(Time::deltaTime_);
    Time::unscaledTime_ += static_cast<double>(Time::unscaledDeltaTime_);
    Time::realtime_ += static_cast<double>(std::max(0.0, realDeltaSeconds));

    SceneManager::Update(); // 1
    RunPhase(Phase::Input); // 2
    RunStarts();
    FixedSteps(); // 3
    // A second round, so that behaviours enabled during the fixed steps are started before this
    // frame's Updates.
    RunStarts();
    const size_t n = behaviours_.size(); // 4
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Behaviours that have not had their Start are passed over; one created during this loop
        // gets its first Update in a later frame.
        if (b && b->started_ && b->enabled_ && b->gameObject()->activeInHierarchy_) b->Update();
    }
    MainThreadDispatcher::Tick();
    RunPhase(Phase::AfterUpdate);
    Routines::ResumeFrameWaits(); // 5
    RunPhase(Phase::Tweens);
    RunPhase(Phase::Animation);
    // The list is counted again, since Updates, actions and routines may have added behaviours.
    const size_t m = behaviours_.size(); // 6
    for (size_t i = 0; i < m; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->enabled_ && b->gameObject()->activeInHierarchy_) b->LateUpdate();
    }
    RunPhase(Phase::AfterLate);
    RunPhase(Phase::Render);      // 7
    Routines::ResumeEndOfFrame(); // 8
    RunPhase(Phase::EndOfFrame);
    // Freeing waits until here, so an object passed to Destroy during the frame can still be used
    // by the hooks and systems before this point.
    DestroyPending();
    ++Time::frameCount_;
}

void Engine::Destroy(Object* obj) {
    if (!obj || obj->destroyPending_ || obj->destroyed_) return;
    // This test has to come before the component test, because a transform is a component too.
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
    // The mark makes repeated calls harmless; the object stays alive and active until
    // DestroyPending gets to it.
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(Ref<Object>(obj));
}

void Engine::CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) {
    // Parents come before their children; DestroyNow relies on this when it frees the list from
    // the back.
    out.push_back(&obj);
    for (Transform* c : obj.transform_->children_)
        CollectSubtree(*c->gameObject(), out);
}

void Engine::DestroyNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Marking the whole subtree first makes calls to Destroy on its objects from listeners or
    // hooks do nothing.
    for (GameObject* g : subtree)
        g->destroyPending_ = true;
    // Listeners run before any hook, while the branch is still linked and its objects still have
    // their active state.
    for (GameObject* g : subtree)
        for (auto& l : destroyListeners_)
            l(*g);
    // Hooks: OnDisable for the live ones, then OnDestroy for the woken ones.
    for (GameObject* g : subtree) {
        if (g->activeInHierarchy_) {
            // OnActiveChanged does not set the flag itself, so it has to fall here before the
            // OnDisable hooks look at it.
            g->activeInHierarchy_ = false;
            OnActiveChanged(*g, false);
        }
    }
    // Behaviours that never woke get no OnDestroy. The walk is by index because a hook may add
    // components.
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = AsBehaviour(g->components_[i].get()); b && b->awoken_) b->OnDestroy();
    for (GameObject* g : subtree)
        Routines::KillForObject(g);
    // Unlink the root, then free children before parents.
    if (Transform* p = root.transform_->parent_) {
        auto& list = p->children_;
        list.erase(std::find(list.begin(), list.end(), root.transform_));
        root.transform_->parent_ = nullptr;
    } else {
        RemoveRoot(root);
    }
    for (GameObject* g : subtree) {
        // The whole subtree is marked as destroyed before the first object is freed.
        g->destroyed_ = true;
        for (auto& c : g->components_) {
            c->destroyed_ = true;
            if (auto* b = AsBehaviour(c.get()); b && b->listIndex_ >= 0) {
                behaviours_[static_cast<size_t>(b->listIndex_)] = nullptr;
                ++behaviourGaps_;
            }
        }
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        // The children have been freed in earlier rounds, so these pointers are stale and are
        // dropped before the object goes.
        g->transform_->children_.clear();
        size_t idx = g->ownerIndex_;
        std::unique_ptr<GameObject> doomed = std::move(objects_[idx]);
        if (idx != objects_.size() - 1) {
            // The last object fills the gap and learns its new index, so removal needs no
            // shifting; the order of objects_ therefore means nothing.
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->ownerIndex_ = idx;
        }
        objects_.pop_back();
    }
}

void Engine::DestroyPending() {
    // Hooks may ask for more to be destroyed; the loop goes on until the queue stays empty.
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
                    b->OnDisable();
                }
                // OnDisable comes before OnDestroy, as in DestroyNow, and a behaviour that never
                // woke gets neither.
                if (b->awoken_) b->OnDestroy();
                if (b->listIndex_ >= 0) {
                    behaviours_[static_cast<size_t>(b->listIndex_)] = nullptr;
                    ++behaviourGaps_;
                }
                Routines::StopAll(*b);
            } else if (c->notifiedLive_) {
                c->notifiedLive_ = false;
                c->OnComponentDisable();
            }
            c->destroyed_ = true;
            auto& list = g->components_;
            // Erasing the owning pointer frees the component, so c must not be used below this
            // line.
            list.erase(std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }));
            ++GameObject::componentsStamp_;
        }
    }
    // Holes are closed only when there are more than 64 and they fill over a quarter of the list:
    // 65 holes are closed in a list of 259 but not in one of 260. Tick gets here after its loops
    // over the list have ended.
    if (behaviourGaps_ > 64 && behaviourGaps_ * 4 > behaviours_.size()) {
        size_t w = 0;
        for (Behaviour* b : behaviours_)
            if (b) {
                // The index moves with the entry; otherwise a later removal would clear another
                // behaviour's place.
                b->listIndex_ = static_cast<int>(w);
                behaviours_[w++] = b;
            }
        behaviours_.resize(w);
        behaviourGaps_ = 0;
    }
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Scenes list only roots, so the whole tree is moved even when a child is passed.
    GameObject* root = obj->transform()->root()->gameObject();
    Scene* keep = KeepAliveScene();
    if (root->scene() == keep) return;
    RemoveRoot(*root);
    root->SetSceneRecursive(keep);
    keep->roots_.push_back(root);
}

std::vector<GameObject*> Engine::LiveObjects() {
    std::vector<GameObject*> out;
    for (auto& s : scenes_) {
        // Templates are skipped, but inactive objects of ordinary scenes are included.
        if (s->isAssetScene()) continue;
        for (GameObject* r : s->roots_) {
            std::vector<GameObject*> sub;
            CollectSubtree(*r, sub);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Disabled behaviours are told as well, as long as they have woken and their object is
        // active.
        if (b && b->awoken_ && b->gameObject()->activeInHierarchy_) b->OnApplicationPause(paused);
    }
}

void Engine::Reset() {
    // Listeners run first, while the objects still exist. OnDisable and OnDestroy are not called
    // here; systems and listeners stay registered for the next run.
    for (auto& l : resetListeners_)
        l();
    Routines::Reset();
    pendingStart_.clear();
    pendingDestroy_.clear();
    behaviours_.clear();
    behaviourGaps_ = 0;
    // All marks are set before the first object is freed, so no object is left unmarked while
    // others go.
    for (auto& o : objects_) {
        o->destroyed_ = true;
        for (auto& c : o->components_)
            c->destroyed_ = true;
    }
    objects_.clear();
    scenes_.clear();
    activeScene_ = nullptr;
    keepAlive_ = nullptr;
    paused_ = false;
    quitRequested = false;
    SceneManager::Reset();
    Resources::Reset();
    MainThreadDispatcher::Clear();
    Time::Reset();
}

} // namespace engine
