/*
 * Enters Controls in the type registry as a Behaviour.
 */
#include "framework/input/InputTypes.h"

#include "framework/input/Controls.h"

namespace Orvane {

void RegisterInputTypes() {
    engine::RegisterType<Controls, engine::Behaviour>("Controls");
}

} // namespace Orvane
