// The engine calls of the start-up that a test stands in for: the scene loads, which the engine
// ends within two frames, and the display's resolution change, which the desktop and headless
// hosts apply at once. A phone may take seconds for either, or never confirm the resolution.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class AsyncOperation;
}

namespace Orvane::StartupHooks {

// Starts an asynchronous load of a scene by name (the engine's own by default).
std::shared_ptr<engine::AsyncOperation> LoadSceneAsync(const std::string& name);
inline std::function<std::shared_ptr<engine::AsyncOperation>(const std::string&)> loadSceneAsync{};

// Asks the display for a resolution, full screen or not (the engine's own by default).
void SetResolution(int width, int height, bool fullScreen);
inline std::function<void(int, int, bool)> setResolution{};

} // namespace Orvane::StartupHooks
