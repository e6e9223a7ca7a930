/*
 * Forwards the start-up's scene loads and resolution changes to the replaceable function when one
 * is set, else to the engine, testing it on each call so it may be swapped at run time.
 */
#include "framework/boot/StartupHooks.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"

namespace Orvane::StartupHooks {

std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(const std::string& name) {
    if (loadSceneAsync) return loadSceneAsync(name);
    return engine::SceneManager::LoadSceneAsync(name);
}

void SetResolution(int width, int height, bool fullScreen) {
    if (setResolution) {
        setResolution(width, height, fullScreen);
        return;
    }
    engine::Screen::SetResolution(width, height, fullScreen);
}

} // namespace Orvane::StartupHooks
