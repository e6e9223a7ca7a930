/*
 * Ties the component class to the string name and base type the engine knows it by.
 */
#include "framework/base/BaseTypes.h"

#include "framework/base/ScriptableReferences.h"

namespace Orvane {

void RegisterBaseTypes() {
    engine::RegisterType<ScriptableReferences, engine::Behaviour>("ScriptableReferences");
}

} // namespace Orvane
