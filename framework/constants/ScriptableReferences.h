// The scene component that keeps the constants asset loaded with its scene.
#pragma once

#include "framework/constants/Const.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

// No code of its own: its authored reference ("const:") loads the constants asset while the
// scene loads, so SingletonAsset<Const>::Instance() finds it.
class ScriptableReferences : public engine::Behaviour {
public:
    engine::Ref<Constants::Const> _const;

    static void Describe(engine::TypeBuilder<ScriptableReferences>& t);
};

} // namespace Orvane
