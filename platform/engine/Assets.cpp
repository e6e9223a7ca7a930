/*
 * Loads materials and sprites from two optional JSON files into one process-wide store and finds
 * them by name. The first lookup of either kind reads that kind's file; later lookups only search
 * the map. Data reaches the same lookups through the "material:" and "sprite:" resolvers, so
 * RegisterEngineTypes has to run before such references can be resolved. The store owns the
 * objects: a pointer it hands out is valid until Reset.
 */
#include "platform/engine/Assets.h"

#include <algorithm>

#include "platform/engine/Camera.h"

#include <memory>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace engine {

// Both "_Color" and "_BaseColor" stand for the one color member, so a colour set under either name
// reads back under the other. An unknown property gives black and adds no entry.
Color Material::GetColor(const std::string& prop) const {
    if (prop == "_Color" || prop == "_BaseColor") return color;
    auto it = colors.find(prop);
    return it == colors.end() ? Color::Black() : it->second;
}

void Material::SetColor(const std::string& prop, const Color& c) {
    if (prop == "_Color" || prop == "_BaseColor")
        color = c;
    else
        colors[prop] = c;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows);
}

namespace {
// The flags tell a file not yet read from one that held nothing, which an empty map alone could
// not.
struct AssetStore {
    bool materialsRead = false, spritesRead = false;
    std::map<std::string, std::unique_ptr<Material>> materials;
    std::map<std::string, std::unique_ptr<Sprite>> sprites;
};
AssetStore& Store() {
    static AssetStore s;
    return s;
}

// A missing file, or one whose existence cannot be checked, gives an empty object, so the callers'
// loops add nothing.
json ReadOptional(const std::string& rel) {
    std::error_code ec;
    if (!std::filesystem::exists(Resources::DataRoot() / (rel + ".json"), ec)) return json::object();
    return Resources::ReadJsonFile(rel);
}

void ReadMaterials() {
    auto& st = Store();
    if (st.materialsRead) return;
    // Raised before the file is read, so there is one attempt until Reset, even when reading
    // throws.
    st.materialsRead = true;
    json j = ReadOptional("materials");
    LoadContext c;
    c.file = (Resources::DataRoot() / "materials.json").string();
    for (auto& [name, body] : j.items()) {
        auto m = std::make_unique<Material>();
        m->name = name;
        c.objectPath = name;
        if (body.contains("color")) {
            c.field = "color";
            FieldTraits<Color>::Load(body["color"], m->color, c);
        }
        if (body.contains("colors"))
            for (auto& [prop, col] : body["colors"].items()) {
                c.field = "colors." + prop;
                FieldTraits<Color>::Load(col, m->colors[prop], c);
            }
        st.materials[name] = std::move(m);
    }
}

void ReadSprites() {
    auto& st = Store();
    if (st.spritesRead) return;
    st.spritesRead = true;
    json j = ReadOptional("sprites");
    LoadContext c;
    c.file = (Resources::DataRoot() / "sprites.json").string();
    for (auto& [name, body] : j.items()) {
        auto s = std::make_unique<Sprite>();
        s->name = name;
        c.objectPath = name;
        if (body.contains("texture")) s->texture = body["texture"].get<std::string>();
        if (body.contains("size")) {
            c.field = "size";
            FieldTraits<Vector2>::Load(body["size"], s->size, c);
        }
        st.sprites[name] = std::move(s);
    }
}
} // namespace

Material* Assets::GetMaterial(const std::string& name) {
    ReadMaterials();
    auto it = Store().materials.find(name);
    return it == Store().materials.end() ? nullptr : it->second.get();
}

Sprite* Assets::GetSprite(const std::string& name) {
    ReadSprites();
    auto it = Store().sprites.find(name);
    return it == Store().sprites.end() ? nullptr : it->second.get();
}

std::vector<std::string> Assets::SpriteTextures() {
    ReadSprites();
    std::vector<std::string> files;
    for (const auto& entry : Store().sprites)
        if (!entry.second->texture.empty()) files.push_back(entry.second->texture);
    // The map is ordered by sprite name, not by file, and unique drops only neighbouring repeats,
    // hence the sort: b, a, b becomes a, b, b and then a, b.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

void Assets::RegisterEngineTypes() {
    RegisterType<MeshRenderer, Behaviour>("MeshRenderer");
    RegisterType<Camera, Behaviour>("Camera");
    Resources::AddResolver(
        "material:", [](const std::string& n, const LoadContext&) -> Object* { return GetMaterial(n); });
    Resources::AddResolver(
        "sprite:", [](const std::string& n, const LoadContext&) -> Object* { return GetSprite(n); });
}

// Destroys the assets and lowers both flags, so the next lookup reads the files again; with a flag
// left up, its lookups would find an empty map and return null.
void Assets::Reset() {
    Store().materials.clear();
    Store().sprites.clear();
    Store().materialsRead = Store().spritesRead = false;
}

} // namespace engine
