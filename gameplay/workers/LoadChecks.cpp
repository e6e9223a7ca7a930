/*
 * Turns an authored reference that is missing into a load error that says where to look. Fail
 * joins the object's path and the field's name with the data file, which SourceFileOf finds by
 * probing the disk under the data root.
 */
#include "gameplay/workers/LoadChecks.h"

#include <filesystem>

#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

namespace Orvane::LoadChecks {

std::string SourceFileOf(const engine::GameObject& g) {
    const engine::Transform* t = g.transform();
    while (t->parent())
        t = t->parent();
    const std::string& rootName = t->gameObject()->name;
    const std::filesystem::path root = engine::Resources::DataRoot();
    const std::filesystem::path asTemplate = root / "templates" / (rootName + ".json");
    // With an error_code a probe that fails counts as "not there" instead of throwing, so a file
    // system error in it cannot take the place of the load error being built.
    std::error_code ec;
    if (std::filesystem::exists(asTemplate, ec)) return asTemplate.string();
    if (const engine::Scene* scene = g.scene(); scene && !scene->name.empty()) {
        const std::filesystem::path asScene = root / "scenes" / (scene->name + ".json");
        if (std::filesystem::exists(asScene, ec)) return asScene.string();
    }
    return rootName;
}

void Fail(const engine::Component& c, const std::string& typeName, const std::string& field,
          const std::string& why) {
    const engine::GameObject* g = c.gameObject();
    throw engine::LoadError(SourceFileOf(*g) + ": object \"" + g->Path() + "\": field \"" + typeName + "." +
                            field + "\": " + why);
}

} // namespace Orvane::LoadChecks
