// What the HUD pieces share: the check of the references their scene must set.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"

namespace Orvane::Hud {

// Throws the load error of a reference the scene leaves unset, naming the scene's file, the
// object's path and the field.
void Require(const engine::Component& owner, const void* set, const char* field);

} // namespace Orvane::Hud
