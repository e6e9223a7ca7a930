// The engine: owns every game object, runs the frame in its documented order, creates and
// destroys objects, and lets the platform libraries hook their systems into the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UpdateList.h"

namespace engine {

// Frame phases that platform systems hook into, in frame order (after the scene loads).
enum class Phase {
    Input,       // the host's events become this frame's input state
    FixedStep,   // after the FixedUpdates of one fixed step (physics integration, triggers)
    AfterUpdate, // after Updates and the dispatcher
    Tweens,      // after the routines' frame waits
    Animation,   // after the tweens (animators, particles)
    AfterLate,   // after LateUpdate (camera-dependent UI layout)
    Render,      // drawing (desktop host)
    EndOfFrame,  // after end-of-frame routines, before destroyed objects go
};

class Engine {
public:
    // Registers a system callback for a phase; systems run in registration order.
    static void AddSystem(Phase phase, std::string name, std::function<void()> fn);
    // Called for every object (and each object of its subtree) that is about to be destroyed.
    static void AddDestroyListener(std::function<void(GameObject&)> fn);
    // Called by Reset(), so systems can drop their state between tests.
    static void AddResetListener(std::function<void()> fn);

    // One frame of `realDeltaSeconds` real time.
    static void Tick(double realDeltaSeconds);

    // Clones an object (a template or a live object) with its subtree; the copy's active objects
    // wake before this returns. With a parent, the copy keeps its local placement under it.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                                   Scene* scene = nullptr);
    static GameObject* Instantiate(const GameObject& original, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent = nullptr);
    template <typename T>
    static T* Instantiate(const T& originalComponent, Transform* parent = nullptr) {
        GameObject* copy = Instantiate(*originalComponent.gameObject(), parent);
        return copy ? copy->template GetComponent<T>() : nullptr;
    }
    // Destroys an object with its subtree, or one component, at the end of the frame.
    static void Destroy(Object* obj);
    static void Destroy(GameObject* obj) { Destroy(static_cast<Object*>(obj)); }
    // Moves a root object (or the root of a child) to the keep-alive scene.
    static void DontDestroyOnLoad(GameObject* obj);

    // Tears everything down: objects, scenes, routines, time (tests call it between cases).
    static void Reset();
    // Every object of the live scenes (not asset scenes).
    static std::vector<GameObject*> LiveObjects();
    static size_t ObjectCount() { return objects_.size(); }

    // Pause hook of the host (focus lost or regained): OnApplicationPause on every behaviour.
    static void SetApplicationPaused(bool paused);
    static bool applicationPaused() { return paused_; }
    static inline bool quitRequested = false;

    // --- used by the object model and loaders ---
    static GameObject* NewObject(std::string name, Scene* scene, Transform* parent);
    static Scene* CreateScene(const std::string& name, bool assetScene = false);
    static void UnloadScene(Scene* scene);
    static const std::vector<std::unique_ptr<Scene>>& Scenes() { return scenes_; }
    static Scene* ActiveScene() { return activeScene_; }
    static void SetActiveScene(Scene* s) { activeScene_ = s; }
    static Scene* KeepAliveScene();
    // Wakes the active objects of a built tree (Awake/OnEnable in tree order).
    static void ActivateTree(GameObject& root);
    static void RegisterBehaviour(Behaviour& b);
    static void OnActiveChanged(GameObject& obj, bool nowActive);
    static void EnableBehaviour(Behaviour& b, bool enable);
    static void RemoveRoot(GameObject& obj);
    // Frees an object tree at once without waking anything (failed loads).
    static void UnloadObjectNow(GameObject* g) { DestroyNow(*g); }
    // Sets activeSelf without running hooks (loaders, before a tree is woken).
    static void SetActiveSelfSilently(GameObject& obj, bool value) { obj.activeSelf_ = value; }
    // Puts b in or takes it out of the update lists after a change of its started, enabled or
    // active state (an update reaches a behaviour that is all three and overrides the hook).
    static void SyncUpdateLists(Behaviour& b);
    // How many behaviours a per-frame hook reaches now (one FrameHook bit).
    static size_t UpdateListCount(FrameHook hook);

private:
    static void SyncUpdateLists(GameObject& obj);
    static void LeaveUpdateLists(Behaviour& b);
    static void Forget(Behaviour& b); // drops a behaviour that goes from every list
    static void RunStarts();
    static void AskAhead(const Behaviour& b, const UpdateList::Hints& hints);
    static void FixedSteps();
    static void RunPhase(Phase p);
    static void DestroyPending();
    static void DestroyNow(GameObject& obj);
    static void CollectSubtree(GameObject& obj, std::vector<GameObject*>& out);

    struct System {
        Phase phase;
        std::string name;
        std::function<void()> fn;
    };
    static inline std::vector<System> systems_{};
    static inline std::vector<std::function<void(GameObject&)>> destroyListeners_{};
    static inline std::vector<std::function<void()>> resetListeners_{};
    static inline std::vector<std::unique_ptr<GameObject>> objects_{};
    static inline std::vector<Behaviour*> behaviours_{}; // creation order; null marks a gap
    static inline size_t behaviourGaps_ = 0;
    static inline uint64_t nextOrder_ = 1;
    // The behaviours each per-frame hook reaches: FixedUpdate, Update, LateUpdate.
    static inline UpdateList fixedUpdates_{};
    static inline UpdateList updates_{};
    static inline UpdateList lateUpdates_{};
    static inline std::vector<Ref<Behaviour>> pendingStart_{};
    // Handles, not pointers: an earlier entry's subtree may take a later entry with it.
    static inline std::vector<Ref<Object>> pendingDestroy_{};
    static inline std::vector<std::unique_ptr<Scene>> scenes_{};
    static inline Scene* activeScene_ = nullptr;
    static inline Scene* keepAlive_ = nullptr;
    static inline bool paused_ = false;
};

// Short forms as the game calls them.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Instantiate(original, parent);
}
inline void Destroy(Object* obj) {
    Engine::Destroy(obj);
}
inline void DontDestroyOnLoad(GameObject* obj) {
    Engine::DontDestroyOnLoad(obj);
}

} // namespace engine
