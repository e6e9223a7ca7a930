#include "app/DataCheck.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/Registration.h"
#include "framework/constants/Const.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/Tree.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace woodcutter {

namespace {

using Orvane::Constants::Const;

// A template the game builds from the constants, and the component its root must carry.
struct RequiredTemplate {
    const char* field;     // in the constants' "prefabs" holder
    const char* component; // the registered name of the root's component
    engine::TemplateRef Orvane::Constants::Generated::Prefabs::*ref;
    bool (*carries)(const engine::GameObject&);
};

template <typename T>
bool Carries(const engine::GameObject& g) {
    return g.GetComponent<T>() != nullptr;
}

using Prefabs = Orvane::Constants::Generated::Prefabs;
const RequiredTemplate kTemplates[] = {
    {"level1", "Level", &Prefabs::level1, &Carries<Orvane::Level>},
    {"level2", "Level", &Prefabs::level2, &Carries<Orvane::Level>},
    {"treePrefab", "Tree", &Prefabs::treePrefab, &Carries<Orvane::Tree>},
    {"stonePrefab", "Stone", &Prefabs::stonePrefab, &Carries<Orvane::Stone>},
};

// How many tiers of trees and stones the levels have: the level load picks a ground, a locked
// ground and a water colour by tier.
size_t TreeTiers() {
    int most = 0;
    for (int L = 0; L < 64; ++L)
        most = std::max(most, Orvane::RunState::TreeLevelOf(L));
    return static_cast<size_t>(most) + 1;
}

void Check() {
    engine::LoadContext ctx;
    ctx.file = (engine::Resources::DataRoot() / "const.json").string();
    // Loading the asset throws the loader's own error for a broken constants file.
    Const* asset = Const::Instance().Get();
    if (!asset) ctx.Fail("the constants do not load");

    ctx.objectPath = "prefabs";
    Prefabs* prefabs = asset->prefabs.Get();
    if (!prefabs) ctx.Fail("the constants hold no prefabs");
    for (const RequiredTemplate& t : kTemplates) {
        // Named as the loader names a holder's fields.
        ctx.field = std::string("Constants.Prefabs.") + t.field;
        const engine::TemplateRef& ref = prefabs->*t.ref;
        // Built here, the loader's error names the template's own file, object and field; the
        // resources keep the template for the game.
        const engine::GameObject* root =
            ref.Path().empty() ? ref.Get() : engine::Resources::LoadTemplate(ref.Path());
        if (!root) ctx.Fail("names no template; the game cannot run without it");
        if (!t.carries(*root))
            ctx.Fail("\"" + ref.Path() + "\" has no " + t.component + " component at its root");
    }

    ctx.objectPath = "colors";
    const auto* colors = asset->colors.Get();
    if (!colors) ctx.Fail("the constants hold no colours");
    const size_t tiers = TreeTiers();
    const std::pair<const char*, const std::vector<engine::Color>*> lists[] = {
        {"ground", &colors->ground}, {"lockedBG", &colors->lockedBG}, {"water", &colors->water}};
    for (const auto& [field, list] : lists) {
        ctx.field = std::string("Constants.Colors.") + field;
        if (list->size() < tiers)
            ctx.Fail("holds " + std::to_string(list->size()) +
                     " colours; the levels need one per tier of trees " + "and stones, " +
                     std::to_string(tiers));
    }
}

} // namespace

std::string CheckGameData() {
    RegisterGame();
    try {
        Check();
    } catch (const engine::LoadError& e) {
        return e.what();
    }
    return "";
}

} // namespace woodcutter
