// Copying object trees: Instantiate and nested templates.
#pragma once

#include "platform/engine/GameObject.h"

namespace engine {

// Copies `src` with its subtree into `scene` (or under `parent`): names, layers, active flags,
// local placement, and every component with its authored fields; references that point into the
// copied tree are turned to the copy's counterparts. Nothing wakes.
GameObject* CloneTree(const GameObject& src, Scene* scene, Transform* parent);

} // namespace engine
