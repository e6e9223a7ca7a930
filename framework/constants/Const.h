// The constants asset: the shared templates, materials, colours, curves, sprites and dialog
// templates of the game, authored in data/const.json as nine holder records.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/SingletonAsset.h"
#include "framework/constants/PickableType.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Curve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane::Constants {

namespace Generated {

// A holder of the constants asset. Its reference fields can be named from other data files as
// "const:<holder>.<field>" or "const:<holder>.<field>[<index>]".
class ConstHolder : public engine::Component {
public:
    // The object held in `field` (at `index` for an array), or null when the field holds no
    // reference there.
    virtual engine::Object* Reference(std::string_view field, std::optional<size_t> index) const = 0;
};

// Lists a holder's authored fields with the type registry and remembers which of them hold
// references, for Reference().
template <typename H>
class HolderFields {
public:
    using Getter = std::function<engine::Object*(const H&, std::optional<size_t>)>;
    static std::map<std::string, Getter, std::less<>>& Getters() {
        static std::map<std::string, Getter, std::less<>> getters;
        return getters;
    }

    explicit HolderFields(engine::TypeBuilder<H>& t) : t_(t) {}

    template <typename F>
    HolderFields& Field(const char* name, F H::*member) {
        t_.Field(name, member);
        if constexpr (IsRef<F>::value || std::is_same_v<F, engine::TemplateRef>) {
            Getters()[name] = [member](const H& h, std::optional<size_t> index) -> engine::Object* {
                return index ? nullptr : (h.*member).Get();
            };
        } else if constexpr (IsRefArray<F>::value || std::is_same_v<F, std::vector<engine::TemplateRef>>) {
            Getters()[name] = [member](const H& h, std::optional<size_t> index) -> engine::Object* {
                const auto& list = h.*member;
                return index && *index < list.size() ? list[*index].Get() : nullptr;
            };
        }
        return *this;
    }

    static engine::Object* Find(const H& h, std::string_view field, std::optional<size_t> index) {
        auto it = Getters().find(field);
        return it == Getters().end() ? nullptr : it->second(h, index);
    }

private:
    template <typename F>
    struct IsRef : std::false_type {};
    template <typename X>
    struct IsRef<engine::Ref<X>> : std::true_type {};
    template <typename F>
    struct IsRefArray : std::false_type {};
    template <typename X>
    struct IsRefArray<std::vector<engine::Ref<X>>> : std::true_type {};

    engine::TypeBuilder<H>& t_;
};

class Materials : public ConstHolder {
public:
    std::vector<engine::Ref<engine::Material>> cube; // the pool test cube picks one at random
    engine::Ref<engine::Material> treeLogMaterial;
    std::vector<engine::Ref<engine::Material>> stones;
    std::vector<engine::Ref<engine::Material>> trees;       // forest trees, by tree level
    std::vector<engine::Ref<engine::Material>> workerTrees; // the trees that workers chop
    engine::Ref<engine::Material> ground;                   // recoloured at each level load
    engine::Ref<engine::Material> lockedBG;                 // recoloured at each level load
    engine::Ref<engine::Material> water;                    // recoloured at each level load
    engine::Ref<engine::Material> oilButtonOff;
    engine::Ref<engine::Material> oilButtonOn;
    engine::Ref<engine::Material> treeGolden; // golden trees and stones

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Materials>& t);
};

class FixedValues : public ConstHolder {
public:
    // The additive UI-particle shader, by name (our engine has no shader assets; nothing reads it).
    std::string uiParticlesAdditive;

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<FixedValues>& t);
};

class Colors : public ConstHolder {
public:
    engine::Color white = engine::Color::White();
    engine::Color black = engine::Color::Black();
    engine::Color settings_icon_active;   // settings dialog icons while on
    engine::Color settings_icon_inactive; // settings dialog icons while off
    engine::Color energyLow;              // a worker's energy bar below 0.2
    engine::Color energyMedium;           // the energy bar from 0.2 to below 0.5
    engine::Color energyMax;              // the energy bar from 0.5
    std::vector<engine::Color> ground;    // by tree level (3 entries)
    std::vector<engine::Color> lockedBG;  // by tree level (3 entries)
    std::vector<engine::Color> water;     // by tree level (3 entries)

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Colors>& t);
};

// Template references, each built the first time it is used. The comment names the component
// each template's root carries.
class Prefabs : public ConstHolder {
public:
    engine::TemplateRef level1;                      // the forest level root (levels 0-7)
    engine::TemplateRef level2;                      // the mine level root (levels 8+)
    engine::TemplateRef treePrefab;                  // Tree: an extra golden tree
    engine::TemplateRef stonePrefab;                 // Stone: an extra golden stone
    engine::TemplateRef unlockableCanvasEntryPrefab; // UnlockableCanvasEntry
    engine::TemplateRef cornfieldFill;               // a corn plant that refills a field
    engine::TemplateRef newWeaponPickup;             // NewWeaponPickup
    engine::TemplateRef treasureChestCanvasEntry;    // the treasure chest's HUD entry
    engine::TemplateRef treasureChest;               // the treasure chest
    engine::TemplateRef goldenAxeTrigger;            // the golden axe's pickup

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Prefabs>& t);
};

class Meshes : public ConstHolder {
public:
    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Meshes>&) {}
};

class Fonts : public ConstHolder {
public:
    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Fonts>&) {}
};

class Sprites : public ConstHolder {
public:
    std::vector<engine::Ref<engine::Sprite>> flags;
    std::vector<engine::Ref<engine::Sprite>> pickableIcons; // by PickableType value (9 entries)
    std::vector<engine::Ref<engine::Sprite>> axes;          // new-weapon dialog, by weapon tier
    std::vector<engine::Ref<engine::Sprite>> picks;         // new-weapon dialog, by weapon tier

    // The icon of a resource kind: pickableIcons[(int)type]; null when the array is too short.
    engine::Ref<engine::Sprite> GetPickableSprite(PickableType type) const;

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Sprites>& t);
};

class Curves : public ConstHolder {
public:
    engine::AnimationCurve linear;
    engine::AnimationCurve buttonXEaseLight;
    engine::AnimationCurve buttonYEaseLight;
    engine::AnimationCurve warpX;             // HUD feedback
    engine::AnimationCurve warpY;             // HUD feedback
    engine::AnimationCurve woodFlyToBackpack; // height of items flying into a stack
    engine::AnimationCurve playerJumpBoatY;   // height of the player's jump onto the boat
    engine::AnimationCurve unlockableJumpY;
    engine::AnimationCurve treasureChestSpawnY; // height of the treasure chest's fly-in

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Curves>& t);
};

class Dialogs : public ConstHolder {
public:
    std::vector<engine::TemplateRef> dialogs; // dialog templates (BaseDialog roots)

    engine::Object* Reference(std::string_view field, std::optional<size_t> index) const override;
    static void Describe(engine::TypeBuilder<Dialogs>& t);
};

} // namespace Generated

// The constants asset. It lives in the asset scene as an object "Const" with one child per
// holder; it is loaded from data/const.json when first asked for (or when a data file says
// "const:") and stays loaded for the run.
class Const : public SingletonAsset<Const> {
public:
    engine::Ref<Generated::Materials> materials;
    engine::Ref<Generated::FixedValues> fixedValues;
    engine::Ref<Generated::Colors> colors;
    engine::Ref<Generated::Prefabs> prefabs;
    engine::Ref<Generated::Meshes> meshes;
    engine::Ref<Generated::Fonts> fonts;
    engine::Ref<Generated::Sprites> sprites;
    engine::Ref<Generated::Curves> curves;
    engine::Ref<Generated::Dialogs> dialogs;

    // The holders of the loaded asset, looked up on every call; null without an asset.
    static Generated::Materials* Materials();
    static Generated::FixedValues* FixedValues();
    static Generated::Colors* Colors();
    static Generated::Prefabs* Prefabs();
    static Generated::Meshes* Meshes();
    static Generated::Fonts* Fonts();
    static Generated::Sprites* Sprites();
    static Generated::Curves* Curves();
    static Generated::Dialogs* Dialogs();

    // Ready-made waits of 0.1 s to 1 s of game time.
    struct WFS {
        static inline const engine::WaitForSeconds POINT_ONE_SECOND{0.1f};
        static inline const engine::WaitForSeconds POINT_TWO_SECOND{0.2f};
        static inline const engine::WaitForSeconds POINT_THREE_SECOND{0.3f};
        static inline const engine::WaitForSeconds POINT_FOUR_SECOND{0.4f};
        static inline const engine::WaitForSeconds POINT_FIVE_SECOND{0.5f};
        static inline const engine::WaitForSeconds POINT_SIX_SECOND{0.6f};
        static inline const engine::WaitForSeconds POINT_SEVEN_SECOND{0.7f};
        static inline const engine::WaitForSeconds POINT_EIGHT_SECOND{0.8f};
        static inline const engine::WaitForSeconds POINT_NINE_SECOND{0.9f};
        static inline const engine::WaitForSeconds SECOND{1.0f};
    };

    // Loads data/const.json into the asset scene. Throws engine::LoadError naming the file, the
    // holder's object path and the field when the file is missing or does not load.
    static Const* LoadAsset();
    // The object that a "const:" reference text names (the text after the prefix): "" the asset
    // itself, "holder.field" or "holder.field[i]" a reference it holds. Fails through `ctx`.
    static engine::Object* ResolveReference(const std::string& text, const engine::LoadContext& ctx);

    static void Describe(engine::TypeBuilder<Const>& t);
};

} // namespace Orvane::Constants
