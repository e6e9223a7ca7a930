// A template named by an asset and built the first time it is used, not when the asset loads.
// Assets that name many templates (the game's constants name both level roots) stay cheap to
// load, and a program that never spawns a level needs none of the level's component types.
#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class GameObject;

class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    // An object that is already built (tests, or code that makes its own template).
    TemplateRef(const GameObject* built);
    // A template path below the data root ("templates/Tree"), built on first use.
    static TemplateRef FromPath(std::string path);

    // The template's root, built on the first call. A template that does not build logs one
    // error naming its file and reads as null from then on.
    GameObject* Get() const;
    GameObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // The authored path, empty when none was named.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    mutable Ref<GameObject> built_;
    mutable bool failed_ = false;
};

// Whether a reference text names a template file ("templates/...", "GamePoolPrefabs/...").
bool IsTemplatePath(const std::string& text);

template <>
struct FieldTraits<TemplateRef> {
    // The path must name a template whose file exists; the template itself is built later.
    static void Load(const json& j, TemplateRef& v, LoadContext& c);
    static json Dump(const TemplateRef& v);
    static void Remap(TemplateRef&, const RemapTable&) {}
};

} // namespace engine
