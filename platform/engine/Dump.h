// A JSON picture of the live scenes: objects, active flags, transforms and every registered
// field of every component, so that a run can be inspected from outside.
#pragma once

#include "platform/engine/TypesFwd.h"

namespace engine {

class GameObject;

json DumpScenes();
json DumpObject(const GameObject& g);

} // namespace engine
