// Three components that scenes may carry and that do nothing.
#pragma once

#include "platform/engine/GameObject.h"

namespace Orvane {

// Empty start and per-frame hooks.
class TestCompression : public engine::Behaviour {
protected:
    void Start() override {}
    void Update() override {}
};

// Empty start and per-frame hooks.
class NewBehaviourScript : public engine::Behaviour {
protected:
    void Start() override {}
    void Update() override {}
};

// No hooks at all.
class ARScaler_GameViewResizer : public engine::Behaviour {};

} // namespace Orvane
