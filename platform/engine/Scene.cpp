/*
 * Scene loads run here in two steps, build and activation. A request joins a shared list, Update
 * builds its scene on a later frame, and activation unloads the old loaded scenes before it wakes
 * the new one. The immediate load takes the same two steps in one call, without the list.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace engine {

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    // Update skips an operation until the frame count passes this value: a request made in frame
    // 10 is built in frame 11 at the earliest.
    op->startFrame = Time::frameCount();
    ops_.push_back(op);
    return op;
}

Scene* SceneManager::GetActiveScene() {
    return Engine::ActiveScene();
}
Scene* SceneManager::KeepAliveScene() {
    return Engine::KeepAliveScene();
}

// Replaces the active scene by the built one and wakes its objects.
void SceneManager::Activate(AsyncOperation& op) {
    Scene* next = op.pending;
    std::vector<Scene*> old;
    // Only loaded scenes go: another load still waiting for activation keeps its built scene.
    for (auto& s : Engine::Scenes())
        if (s.get() != next && s->isLoaded() && !s->isAssetScene() && !s->isKeepAlive())
            old.push_back(s.get());
    // Unloading waits until the walk over Engine::Scenes() has ended, so that walk does not depend
    // on what unloading does to the list.
    for (Scene* s : old)
        Engine::UnloadScene(s);
    // The scene is marked loaded and made active before its objects wake, so their hooks already
    // find it as the active scene.
    next->loaded_ = true;
    Engine::SetActiveScene(next);
    // Hooks may change the root list, so the loop walks a copy; the parent test skips a root that
    // became a child meanwhile.
    std::vector<GameObject*> roots = next->roots();
    for (GameObject* r : roots)
        if (r->IsAlive() && r->transform()->parent() == nullptr) Engine::ActivateTree(*r);
    // Set before the event, so listeners see a finished operation.
    op.progress = 1.0f;
    op.isDone = true;
    sceneLoaded.Raise(next);
}

void SceneManager::Update() {
    // Walk a copy: activation runs hooks that may request further loads.
    auto ops = ops_;
    for (auto& op : ops) {
        if (op->isDone || Time::frameCount() <= op->startFrame) continue;
        if (op->stage == 0) {
            op->pending = Engine::CreateScene(op->sceneName);
            try {
                Resources::BuildScene(*op->pending, op->sceneName);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("Scene load failed: ") + e.what());
                Engine::UnloadScene(op->pending);
                op->pending = nullptr;
                // A failed load is done too, but its progress stays 0 and sceneLoaded is not
                // raised.
                op->isDone = true;
                continue;
            }
            op->stage = 1;
            op->progress = 0.9f;
        }
        // Stage 0 falls through to here, so an allowed scene is built and activated in one frame;
        // a held one is tested again each frame.
        if (op->stage == 1 && op->allowSceneActivation) Activate(*op);
    }
    std::erase_if(ops_, [](auto& op) { return op->isDone; });
}

Scene* SceneManager::LoadScene(const std::string& name) {
    AsyncOperation op;
    op.sceneName = name;
    op.pending = Engine::CreateScene(name);
    try {
        Resources::BuildScene(*op.pending, name);
    } catch (...) {
        // The partly built scene is removed, then the caller gets the exception, where Update
        // would log it.
        Engine::UnloadScene(op.pending);
        throw;
    }
    Activate(op);
    return op.pending;
}

void SceneManager::Reset() {
    ops_.clear();
}

} // namespace engine
