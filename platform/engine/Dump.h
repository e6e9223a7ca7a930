// A JSON picture of the live scenes: objects, active flags, transforms and every registered
// field of every component, so that a run can be inspected from outside.
#pragma once

#include "platform/engine/Types.h"

namespace engine {

json DumpScenes();
json DumpObject(const GameObject& g);

} // namespace engine
