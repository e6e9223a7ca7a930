/*
 * Makes Controls known to the engine by name, as a Behaviour component.
 */
#include "framework/input/InputTypes.h"

#include "framework/input/Controls.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterInputTypes() {
    engine::RegisterType<Controls, engine::Behaviour>("Controls");
}

} // namespace Orvane
