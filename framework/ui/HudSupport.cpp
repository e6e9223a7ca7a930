/*
 * Turns a reference that the scene left unset into a load error whose text locates the field, and
 * returns without effect when the pointer is set.
 */
#include "framework/ui/HudSupport.h"

#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

namespace Orvane::Hud {

void Require(const engine::Component& owner, const void* set, const char* field) {
    if (set) return;
    const engine::GameObject* g = owner.gameObject();
    const engine::Scene* scene = g->scene();
    // An owner outside any scene still gets a message, with "?.json" as the file name.
    const std::string file =
        (engine::Resources::DataRoot() / "scenes" / ((scene ? scene->name : std::string("?")) + ".json"))
            .string();
    throw engine::LoadError(file + ": object \"" + g->Path() + "\": field \"" + field + "\": must be set");
}

} // namespace Orvane::Hud
