/*
 * Turns authored template paths into objects on demand. Loading a field only checks the path and
 * that its file exists; the first Get asks the resources to build the template and remembers
 * either the object or the failure. Dumping a reference with a path writes that path back and
 * builds nothing.
 */
#include "platform/engine/TemplateRef.h"

#include <filesystem>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace engine {

TemplateRef::TemplateRef(const GameObject* built) : built_(built) {}

TemplateRef TemplateRef::FromPath(std::string path) {
    TemplateRef r;
    r.path_ = std::move(path);
    return r;
}

GameObject* TemplateRef::Get() const {
    if (GameObject* g = built_.Get()) return g;
    if (path_.empty() || failed_) return nullptr;
    try {
        // The resources keep each template once; a reset of the resources builds it again.
        built_ = Resources::LoadTemplate(path_);
    } catch (const LoadError& e) {
        // Only a LoadError sets this, so a broken template is tried and logged once; copies taken
        // afterwards carry the flag and read as null too.
        failed_ = true;
        Debug::LogError("template \"" + path_ + "\" does not load: " + e.what());
        return nullptr;
    }
    return built_.Get();
}

bool IsTemplatePath(const std::string& text) {
    // rfind from position 0 can match only at the start: "templates/Tree" passes,
    // "old/templates/Tree" does not.
    for (const char* folder : {"templates/", "GamePoolPrefabs/", "MenuPoolPrefabs/", "prefabs/"})
        if (text.rfind(folder, 0) == 0) return true;
    return false;
}

void FieldTraits<TemplateRef>::Load(const json& j, TemplateRef& v, LoadContext& c) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) c.Fail("expected a template path");
    const std::string path = j.get<std::string>();
    if (!IsTemplatePath(path)) c.Fail("\"" + path + "\" names no template");
    if (std::string fault = Resources::NameFault(path); !fault.empty()) c.Fail(fault);
    const std::filesystem::path file = Resources::DataRoot() / (path + ".json");
    // With an error code the check returns false instead of throwing, so a file system error also
    // ends in Fail.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        c.Fail("template \"" + path + "\" has no file " + file.string());
    v = TemplateRef::FromPath(path);
}

json FieldTraits<TemplateRef>::Dump(const TemplateRef& v) {
    if (!v.Path().empty()) return v.Path();
    return DumpReference(v.Get());
}

} // namespace engine
