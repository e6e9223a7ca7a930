// Data files: templates and scenes as JSON object trees, loaded from the game's data folder.
//
// An object:   {"name": "Boat", "layer": "Default", "active": true, "tag": "Untagged",
//               "transform": {"position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z]},
//               "components": [{"type": "Level", "field": value, ...}],
//               "children": [ ... ]}
// A nested template: {"template": "templates/BuildSite", "name": ..., "active": ..., "transform": ...,
//               "overrides": {"Pad": {"UnlockableExchangeTrigger": {"field": value}}, "": {...}},
//               "components": [...], "children": [...]}   (extra components and children are added)
// A scene file: {"objects": [ ... ]}; a template file is one object.
// References: "@Path/From/Root" (an object), "@Path:Type" (its component), "@" (the file's root),
// "templates/Name" (another file's template), and prefixed asset texts ("material:ground", ...)
// answered by resolvers that modules register.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class Scene;

class Resources {
public:
    // The folder that holds scenes/, templates/ and the other data folders.
    static void SetDataRoot(std::filesystem::path root);
    static const std::filesystem::path& DataRoot();
    // Loads (once) and returns the template at "templates/Name" (a path below the data root,
    // without ".json"). Throws LoadError when the file is missing or malformed, and when objects
    // and the templates they include nest deeper than a few hundred levels.
    static GameObject* LoadTemplate(const std::string& path);
    // Every template under a data folder, in file-name order, by the component T on its root.
    template <typename T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        std::vector<T*> out;
        for (GameObject* g : LoadAllTemplates(folder))
            if (auto* c = g->GetComponent<T>()) out.push_back(c);
        return out;
    }
    static std::vector<GameObject*> LoadAllTemplates(const std::string& folder);
    // Builds data/scenes/<name>.json into `scene` without waking anything.
    static void BuildScene(Scene& scene, const std::string& name);
    // Builds an object tree from JSON text (tests); `file` names it in errors.
    static GameObject* BuildFromJson(const json& object, Scene& scene, const std::string& file,
                                     Transform* parent = nullptr);
    // Reads data/<relativePath>.json. A name that is absolute or climbs out with ".." is refused,
    // as is a file whose arrays and objects nest deeper than a bound (LoadError either way).
    static json ReadJsonFile(const std::string& relativePath);
    // Why a data name (a template path, a scene name) is refused, or empty when it is fine: names
    // are paths inside the data folder, never absolute and never climbing out with "..".
    static std::string NameFault(const std::string& relativePath);

    // A resolver answers references that start with `prefix` ("material:", "const:", ...).
    using Resolver = std::function<Object*(const std::string& rest, const LoadContext&)>;
    static void AddResolver(std::string prefix, Resolver fn);
    // Layer names by number; the loader accepts either.
    static int LayerFromJson(const json& j, const LoadContext& c);

    static void Reset();
    static Scene* AssetScene();
};

// The named layers (0..31) shared by objects, physics queries and the renderer.
class LayerMask {
public:
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<const char*> names);
    static void SetLayerName(int layer, std::string name);
};

} // namespace engine
