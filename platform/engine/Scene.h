// Scenes and the scene manager: asynchronous loads that start one frame after the request,
// report progress, hold activation at 90 % until allowed, and replace the previous scene except
// the objects kept alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string sceneName) : name(std::move(sceneName)) {}
    std::string name;
    // Roots in order; children are reached through their transforms.
    const std::vector<GameObject*>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }
    // Asset scenes hold templates: their objects never wake and never update.
    bool isAssetScene() const { return asset_; }
    bool isKeepAlive() const { return keepAlive_; }

private:
    friend class Engine;
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    std::vector<GameObject*> roots_;
    bool loaded_ = false;
    bool asset_ = false;
    bool keepAlive_ = false;
};

class AsyncOperation {
public:
    float progress = 0.0f;
    bool isDone = false;
    // While false, the load stops at 0.9 and waits.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string sceneName;
    int startFrame = 0;
    int stage = 0;
    Scene* pending = nullptr;
};

class SceneManager {
public:
    // Requests a load of data/scenes/<name>.json; it starts on the next frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads and activates a scene at once (tests and the host's first scene).
    static Scene* LoadScene(const std::string& name);
    static Scene* GetActiveScene();
    static Scene* KeepAliveScene();
    // Raised after a loaded scene's objects have woken.
    static inline Event<Scene*> sceneLoaded{};

    // At the start of each frame (scene loading), called by the engine.
    static void Update();
    static void Reset();

private:
    static void Activate(AsyncOperation& op);
    static inline std::vector<std::shared_ptr<AsyncOperation>> ops_{};
};

} // namespace engine
