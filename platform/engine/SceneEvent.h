// Scene-bound events: lists of calls (target, method name, arguments) authored in data, plus
// listeners added by code. A button's click and a site's completion are such events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/GameObject.h"

namespace engine {

class SceneEvent {
public:
    struct Call {
        Ref<Component> target;
        std::string method;
        // The authored arguments, never null once loaded; a template and its clones share them.
        std::shared_ptr<const nlohmann::json> args;
    };
    std::vector<Call> calls;

    // Runs the authored calls in order (skipping destroyed targets), then the code listeners.
    void Invoke();
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
