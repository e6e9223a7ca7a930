/*
 * Registers the four components of the start-up scenes under their class names, each with
 * engine::Behaviour as its base, LoadingCanvas included although it derives from it through
 * SceneSingleton.
 */
#include "framework/boot/BootTypes.h"

#include "framework/boot/InitialScript.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/boot/ResolutionScript.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterBootTypes() {
    engine::RegisterType<LoadingCanvas, engine::Behaviour>("LoadingCanvas");
    engine::RegisterType<DDOL, engine::Behaviour>("DDOL");
    engine::RegisterType<ResolutionScript, engine::Behaviour>("ResolutionScript");
    engine::RegisterType<InitialScript, engine::Behaviour>("InitialScript");
}

} // namespace Orvane
