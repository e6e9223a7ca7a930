/*
 * Builds a JSON snapshot of the live scenes by walking each scene's root objects and, recursively,
 * their children. It only reads state, and inactive objects are included with their flags.
 */
#include "platform/engine/Dump.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FieldTraits.h"
#include "platform/engine/Types.h"

namespace engine {

json DumpObject(const GameObject& g) {
    json o;
    o["name"] = g.name;
    o["id"] = g.GetInstanceID();
    o["activeSelf"] = g.activeSelf();
    o["activeInHierarchy"] = g.activeInHierarchy();
    o["layer"] = g.layer;
    Transform* t = g.transform();
    // The three local values are relative to the parent; "position" adds the transform's resolved
    // position, so a reader need not combine the parents' transforms.
    o["transform"] = {{"localPosition", FieldTraits<Vector3>::Dump(t->localPosition())},
                      {"localRotation", FieldTraits<Quaternion>::Dump(t->localRotation())},
                      {"localScale", FieldTraits<Vector3>::Dump(t->localScale())},
                      {"position", FieldTraits<Vector3>::Dump(t->position())}};
    json comps = json::array();
    for (auto& c : g.components()) {
        // The transform is among the components but has its own entry above.
        if (c.get() == t) continue;
        comps.push_back(DumpComponentFields(*c));
    }
    o["components"] = comps;
    json children = json::array();
    for (Transform* ch : t->children())
        children.push_back(DumpObject(*ch->gameObject()));
    o["children"] = children;
    return o;
}

json DumpScenes() {
    json scenes = json::array();
    for (auto& s : Engine::Scenes()) {
        // Asset scenes are left out, so the dump shows only the other scenes.
        if (s->isAssetScene()) continue;
        json objs = json::array();
        for (GameObject* r : s->roots())
            objs.push_back(DumpObject(*r));
        scenes.push_back(
            {{"name", s->name}, {"active", s.get() == Engine::ActiveScene()}, {"objects", objs}});
    }
    return scenes;
}

} // namespace engine
