/*
 * Builds the constants asset from const.json and resolves "const:holder.field[index]" texts to the
 * objects it holds. RegisterConstantsTypes comes first, as the loader needs the type names and the
 * resolver. The first Instance() call that finds no asset runs LoadAsset, which makes a Const
 * object with one child per holder and stores a handle to each. The static getters and
 * ResolveReference both go through Instance(), then through those handles. The holder keys are
 * spelt out in kHolders, HolderOf and SetHolder, which have to agree.
 */
#include "framework/constants/Const.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <utility>

#include "framework/constants/ConstantsTypes.h"
#include "framework/constants/ScriptableReferences.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace Orvane::Constants {

namespace Generated {

// ResolveReference passes the part of the text after the holder here, as in "trees" with index 2
// for "const:materials.trees[2]". A null result makes it fail the load; the other holders answer
// in the same way.
engine::Object* Materials::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Materials>::Find(*this, field, index);
}
// The quoted names are the keys authored under "materials" in const.json, so renaming one means
// changing the data too.
void Materials::Describe(engine::TypeBuilder<Materials>& t) {
    HolderFields<Materials>(t)
        .Field("cube", &Materials::cube)
        .Field("treeLogMaterial", &Materials::treeLogMaterial)
        .Field("stones", &Materials::stones)
        .Field("trees", &Materials::trees)
        .Field("workerTrees", &Materials::workerTrees)
        .Field("ground", &Materials::ground)
        .Field("lockedBG", &Materials::lockedBG)
        .Field("water", &Materials::water)
        .Field("oilButtonOff", &Materials::oilButtonOff)
        .Field("oilButtonOn", &Materials::oilButtonOn)
        .Field("treeGolden", &Materials::treeGolden);
}

engine::Object* FixedValues::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<FixedValues>::Find(*this, field, index);
}
void FixedValues::Describe(engine::TypeBuilder<FixedValues>& t) {
    HolderFields<FixedValues>(t).Field("uiParticlesAdditive", &FixedValues::uiParticlesAdditive);
}

engine::Object* Colors::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Colors>::Find(*this, field, index);
}
// The names ground, lockedBG and water occur in Materials as well; the holder part of a reference
// tells them apart.
void Colors::Describe(engine::TypeBuilder<Colors>& t) {
    HolderFields<Colors>(t)
        .Field("white", &Colors::white)
        .Field("black", &Colors::black)
        .Field("settings_icon_active", &Colors::settings_icon_active)
        .Field("settings_icon_inactive", &Colors::settings_icon_inactive)
        .Field("energyLow", &Colors::energyLow)
        .Field("energyMedium", &Colors::energyMedium)
        .Field("energyMax", &Colors::energyMax)
        .Field("ground", &Colors::ground)
        .Field("lockedBG", &Colors::lockedBG)
        .Field("water", &Colors::water);
}

engine::Object* Prefabs::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Prefabs>::Find(*this, field, index);
}
void Prefabs::Describe(engine::TypeBuilder<Prefabs>& t) {
    HolderFields<Prefabs>(t)
        .Field("level1", &Prefabs::level1)
        .Field("level2", &Prefabs::level2)
        .Field("treePrefab", &Prefabs::treePrefab)
        .Field("stonePrefab", &Prefabs::stonePrefab)
        .Field("unlockableCanvasEntryPrefab", &Prefabs::unlockableCanvasEntryPrefab)
        .Field("cornfieldFill", &Prefabs::cornfieldFill)
        .Field("newWeaponPickup", &Prefabs::newWeaponPickup)
        .Field("treasureChestCanvasEntry", &Prefabs::treasureChestCanvasEntry)
        .Field("treasureChest", &Prefabs::treasureChest)
        .Field("goldenAxeTrigger", &Prefabs::goldenAxeTrigger);
}

// This holder has nothing to refer to, and neither has Fonts: a reference such as "const:meshes.x"
// ends in the "holds no reference" failure.
engine::Object* Meshes::Reference(std::string_view, std::optional<size_t>) const {
    return nullptr;
}
engine::Object* Fonts::Reference(std::string_view, std::optional<size_t>) const {
    return nullptr;
}

// The numeric value of the kind is the position in pickableIcons, so the authored icons have to
// follow the order of the enum. With three icons, a kind of value 3 gets null.
engine::Ref<engine::Sprite> Sprites::GetPickableSprite(PickableType type) const {
    const auto index = static_cast<size_t>(type);
    // An icon array shorter than the kinds is an authoring fault; callers get no sprite.
    return index < pickableIcons.size() ? pickableIcons[index] : nullptr;
}
engine::Object* Sprites::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Sprites>::Find(*this, field, index);
}
void Sprites::Describe(engine::TypeBuilder<Sprites>& t) {
    HolderFields<Sprites>(t)
        .Field("flags", &Sprites::flags)
        .Field("pickableIcons", &Sprites::pickableIcons)
        .Field("axes", &Sprites::axes)
        .Field("picks", &Sprites::picks);
}

engine::Object* Curves::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Curves>::Find(*this, field, index);
}
void Curves::Describe(engine::TypeBuilder<Curves>& t) {
    HolderFields<Curves>(t)
        .Field("linear", &Curves::linear)
        .Field("buttonXEaseLight", &Curves::buttonXEaseLight)
        .Field("buttonYEaseLight", &Curves::buttonYEaseLight)
        .Field("warpX", &Curves::warpX)
        .Field("warpY", &Curves::warpY)
        .Field("woodFlyToBackpack", &Curves::woodFlyToBackpack)
        .Field("playerJumpBoatY", &Curves::playerJumpBoatY)
        .Field("unlockableJumpY", &Curves::unlockableJumpY)
        .Field("treasureChestSpawnY", &Curves::treasureChestSpawnY);
}

engine::Object* Dialogs::Reference(std::string_view field, std::optional<size_t> index) const {
    return HolderFields<Dialogs>::Find(*this, field, index);
}
void Dialogs::Describe(engine::TypeBuilder<Dialogs>& t) {
    HolderFields<Dialogs>(t).Field("dialogs", &Dialogs::dialogs);
}

} // namespace Generated

namespace {

// The type name has to be one that RegisterConstantsTypes registers, because LoadAsset writes it
// into the component's JSON for the loader to look up.
struct HolderInfo {
    const char* key;      // the holder's key in const.json and its object's name
    const char* typeName; // its registered component type
};

// The order in which the holders load. Templates named here are built when first used, after the
// whole asset has loaded, so a template may itself refer to the constants ("const:materials.x").
constexpr HolderInfo kHolders[] = {
    {"materials", "Constants.Materials"}, {"fixedValues", "Constants.FixedValues"},
    {"colors", "Constants.Colors"},       {"meshes", "Constants.Meshes"},
    {"fonts", "Constants.Fonts"},         {"sprites", "Constants.Sprites"},
    {"curves", "Constants.Curves"},       {"prefabs", "Constants.Prefabs"},
    {"dialogs", "Constants.Dialogs"},
};

// Null for an unknown key, which is how LoadAsset rejects a misspelt holder in const.json instead
// of passing over it.
const HolderInfo* FindHolder(std::string_view key) {
    for (const HolderInfo& h : kHolders)
        if (key == h.key) return &h;
    return nullptr;
}

// Null means either an unknown key or a holder not attached yet. The second happens during
// LoadAsset: while "materials" is being built, a reference into "sprites" finds no holder and
// fails, since sprites come later in kHolders.
Generated::ConstHolder* HolderOf(const Const& c, std::string_view key) {
    if (key == "materials") return c.materials.Get();
    if (key == "fixedValues") return c.fixedValues.Get();
    if (key == "colors") return c.colors.Get();
    if (key == "prefabs") return c.prefabs.Get();
    if (key == "meshes") return c.meshes.Get();
    if (key == "fonts") return c.fonts.Get();
    if (key == "sprites") return c.sprites.Get();
    if (key == "curves") return c.curves.Get();
    if (key == "dialogs") return c.dialogs.Get();
    return nullptr;
}

// The lambda takes the component type from the handle it is given, so each line looks up the
// matching holder class on the object. A key that matches no line changes nothing.
void SetHolder(Const& c, std::string_view key, engine::GameObject& holderObject) {
    auto set = [&](auto& ref) {
        using Holder = std::remove_pointer_t<decltype(ref.Get())>;
        ref = holderObject.GetComponent<Holder>();
    };
    if (key == "materials") set(c.materials);
    if (key == "fixedValues") set(c.fixedValues);
    if (key == "colors") set(c.colors);
    if (key == "prefabs") set(c.prefabs);
    if (key == "meshes") set(c.meshes);
    if (key == "fonts") set(c.fonts);
    if (key == "sprites") set(c.sprites);
    if (key == "curves") set(c.curves);
    if (key == "dialogs") set(c.dialogs);
}

} // namespace

// Null when there is no constants asset or the holder's handle is empty, so callers test the
// result. The first call may load const.json and so pass on the exception of a failed load. The
// getters below work alike.
Generated::Materials* Const::Materials() {
    auto c = Instance();
    return c ? c->materials.Get() : nullptr;
}
Generated::FixedValues* Const::FixedValues() {
    auto c = Instance();
    return c ? c->fixedValues.Get() : nullptr;
}
Generated::Colors* Const::Colors() {
    auto c = Instance();
    return c ? c->colors.Get() : nullptr;
}
Generated::Prefabs* Const::Prefabs() {
    auto c = Instance();
    return c ? c->prefabs.Get() : nullptr;
}
Generated::Meshes* Const::Meshes() {
    auto c = Instance();
    return c ? c->meshes.Get() : nullptr;
}
Generated::Fonts* Const::Fonts() {
    auto c = Instance();
    return c ? c->fonts.Get() : nullptr;
}
Generated::Sprites* Const::Sprites() {
    auto c = Instance();
    return c ? c->sprites.Get() : nullptr;
}
Generated::Curves* Const::Curves() {
    auto c = Instance();
    return c ? c->curves.Get() : nullptr;
}
Generated::Dialogs* Const::Dialogs() {
    auto c = Instance();
    return c ? c->dialogs.Get() : nullptr;
}

// LoadAsset sets these handles itself through SetHolder as each holder is built; const.json lists
// the holders' contents and not the handles.
void Const::Describe(engine::TypeBuilder<Const>& t) {
    t.Field("materials", &Const::materials)
        .Field("fixedValues", &Const::fixedValues)
        .Field("colors", &Const::colors)
        .Field("prefabs", &Const::prefabs)
        .Field("meshes", &Const::meshes)
        .Field("fonts", &Const::fonts)
        .Field("sprites", &Const::sprites)
        .Field("curves", &Const::curves)
        .Field("dialogs", &Const::dialogs);
}

// Checks the outline of the whole file before it makes any object, so a fault found there leaves
// nothing to undo. Returns the finished asset to Instance(), which caches it.
Const* Const::LoadAsset() {
    const std::string file = (engine::Resources::DataRoot() / "const.json").string();
    const engine::json authored = engine::Resources::ReadJsonFile("const");
    engine::LoadContext ctx;
    ctx.file = file;
    if (!authored.is_object()) ctx.Fail("the constants must be a JSON object of holders");
    for (const auto& [key, body] : authored.items()) {
        // Set before the checks so that their errors name the holder at fault.
        ctx.objectPath = key;
        if (!FindHolder(key)) ctx.Fail("unknown holder");
        if (!body.is_object()) ctx.Fail("a holder must be a JSON object of fields");
        // An authored "type" would be replaced without notice by the registered name written
        // below, so it is refused here, and "enabled" with it.
        for (const char* reserved : {"type", "enabled"}) {
            ctx.field = reserved;
            if (body.contains(reserved)) ctx.Fail("unknown field");
        }
        // Otherwise an error about the next holder would still carry the field name "enabled".
        ctx.field.clear();
    }

    // The asset is an object "Const" of the asset scene with one child per holder. Each holder is
    // built by the engine's loader, so its fields load and its references resolve as in any data
    // file, and errors name the file, the holder's object and the field. The asset is findable
    // while it loads, so templates named by the later holders can refer to the earlier ones.
    engine::GameObject* root = engine::Engine::NewObject("Const", engine::Resources::AssetScene(), nullptr);
    try {
        Const* asset = root->AddComponent<Const>();
        for (const HolderInfo& h : kHolders) {
            // A holder left out of const.json is still built, from an empty object, so its handle
            // is set like the others.
            engine::json component = authored.contains(h.key) ? authored[h.key] : engine::json::object();
            component["type"] = h.typeName;
            // Wraps the fields as an ordinary object of a data file. For "materials" with a field
            // "cube" the result is an object named "materials" whose one component holds "cube"
            // and the type "Constants.Materials".
            const engine::json object = {{"name", h.key}, {"components", engine::json::array({component})}};
            engine::GameObject* holder = engine::Resources::BuildFromJson(
                object, *engine::Resources::AssetScene(), file, root->transform());
            // Attached before the next holder is built, as later references look the holder up
            // through this handle.
            SetHolder(*asset, h.key, *holder);
        }
        return asset;
    } catch (...) {
        // A failed load leaves no half-built asset for a later search to find.
        engine::Engine::UnloadObjectNow(root);
        // The caller gets the original error, and as no asset is left, the next Instance() call
        // tries the load again.
        throw;
    }
}

// Receives the text after "const:". In "prefabs.level1" the first dot splits the holder "prefabs"
// from the field "level1"; any later dot stays in the field. The code relies on ctx.Fail not
// returning, since the lines after each check use what was checked.
engine::Object* Const::ResolveReference(const std::string& text, const engine::LoadContext& ctx) {
    engine::Ref<Const> asset = Instance();
    if (!asset) ctx.Fail("no constants asset is loaded");
    // A bare "const:" stands for the asset itself.
    if (text.empty()) return asset.Get();

    const size_t dot = text.find('.');
    if (dot == std::string::npos) ctx.Fail("\"const:" + text + "\" names no field: use const:holder.field");
    const std::string holderKey = text.substr(0, dot);
    std::string field = text.substr(dot + 1);
    std::optional<size_t> index;
    if (const size_t open = field.find('['); open != std::string::npos) {
        size_t value = 0;
        const char* first = field.data() + open + 1;
        const char* last = field.data() + field.size() - 1;
        // The range ends at the closing bracket. In "trees[2]" it holds just "2", and parsing has
        // to stop exactly at its end. "trees[]" fails as empty, "trees[2x]" because parsing stops
        // early, "trees[-1]" because the value is unsigned, and a number too large for size_t
        // through the error code.
        auto [end, ec] = std::from_chars(first, last, value);
        if (field.back() != ']' || ec != std::errc() || end != last || first == last)
            ctx.Fail("\"const:" + text + "\" has a malformed index");
        index = value;
        // Cuts "trees[2]" down to "trees", the bare name the holder knows. It comes after the
        // parsing, which still reads the digits from this string.
        field.resize(open);
    }
    Generated::ConstHolder* holder = HolderOf(*asset, holderKey);
    if (!holder) ctx.Fail("\"const:" + text + "\" names no holder of the constants");
    engine::Object* target = holder->Reference(field, index);
    if (!target) ctx.Fail("\"const:" + text + "\" holds no reference");
    return target;
}

} // namespace Orvane::Constants

namespace Orvane {

void ScriptableReferences::Describe(engine::TypeBuilder<ScriptableReferences>& t) {
    t.Field("_const", &ScriptableReferences::_const);
}

// Has to run before the constants or any data with a "const:" reference is loaded. The
// "Constants." names are those listed in kHolders, and a new holder needs an entry in both places.
void RegisterConstantsTypes() {
    using namespace Constants;
    engine::RegisterType<Const, engine::Component>("Const");
    engine::RegisterType<Generated::Materials, engine::Component>("Constants.Materials");
    engine::RegisterType<Generated::FixedValues, engine::Component>("Constants.FixedValues");
    engine::RegisterType<Generated::Colors, engine::Component>("Constants.Colors");
    engine::RegisterType<Generated::Prefabs, engine::Component>("Constants.Prefabs");
    engine::RegisterType<Generated::Meshes, engine::Component>("Constants.Meshes");
    engine::RegisterType<Generated::Fonts, engine::Component>("Constants.Fonts");
    engine::RegisterType<Generated::Sprites, engine::Component>("Constants.Sprites");
    engine::RegisterType<Generated::Curves, engine::Component>("Constants.Curves");
    engine::RegisterType<Generated::Dialogs, engine::Component>("Constants.Dialogs");
    engine::Resources::AddResolver("const:", &Const::ResolveReference);
    engine::RegisterType<ScriptableReferences, engine::Behaviour>("ScriptableReferences");
}

} // namespace Orvane
