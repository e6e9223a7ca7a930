/*
 * Tallies the engine's live objects into a map from a text key to a count, and turns two such maps
 * into printable lines of what grew or shrank between them. The object census and the pooled total
 * both climb to the root transform and ask the pool whether it owns that root. The template total
 * walks the asset scene's trees from their roots down instead.
 */
#include "tests/e2e/support/Census.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "framework/pools/GamePool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

namespace e2e {

Census TakeCensus() {
    Census c;
    long gameObjects = 0, components = 0;
    auto pool = Orvane::GamePool::Instance();
    for (engine::GameObject* g : engine::Engine::LiveObjects()) {
        ++gameObjects;
        const std::string scene = g->scene() ? g->scene()->name : "-";
        engine::Transform* root = g->transform()->root();
        // The pool is asked about the tree's root, so a child deep inside a pooled copy counts as
        // pooled too. Without a pool or a root the object goes under the plain key.
        const bool pooled = pool && root && pool->Owns(*root->gameObject());
        const std::string rootName = root ? root->gameObject()->name : "?";
        ++c["object " + scene + (pooled ? " pooled " : " ") + rootName + " / " + g->name];
        for (const auto& comp : g->components()) {
            ++components;
            const engine::Component& component = *comp;
            const engine::TypeDesc* d = engine::FindTypeDesc(typeid(component));
            ++c["component " + (d ? d->name : std::string(typeid(component).name()))];
        }
    }
    // What is left of the table: 100 live objects with 30 game objects and 50 components give 20.
    c["other objects"] = static_cast<long>(engine::ObjectTable::LiveCount()) - gameObjects - components;
    return c;
}

long PooledObjectCount() {
    auto pool = Orvane::GamePool::Instance();
    if (!pool) return 0;
    long n = 0;
    for (engine::GameObject* g : engine::Engine::LiveObjects()) {
        engine::Transform* root = g->transform()->root();
        if (root && pool->Owns(*root->gameObject())) n += 1 + static_cast<long>(g->components().size());
    }
    return n;
}

namespace {

// Counts a node as one plus its components, then its children: a root with two components and a
// child with one give 3 + 2 = 5.
long CountTree(const engine::Transform& t) {
    long n = 1 + static_cast<long>(t.gameObject()->components().size());
    for (const engine::Transform* child : t.children())
        n += CountTree(*child);
    return n;
}

} // namespace

long TemplateObjectCount() {
    engine::Scene* assets = engine::Resources::AssetScene();
    if (!assets) return 0;
    long n = 0;
    for (const engine::GameObject* root : assets->roots())
        n += CountTree(*root->transform());
    return n;
}

std::string CensusChanges(const Census& before, const Census& after, size_t top) {
    std::vector<std::pair<long, std::string>> changes;
    auto count = [](const Census& m, const std::string& k) {
        auto it = m.find(k);
        return it == m.end() ? 0L : it->second;
    };
    for (const auto& [k, v] : after)
        if (long d = v - count(before, k)) changes.emplace_back(d, k);
    // The first loop can't see a kind that has vanished, so it is added here as a loss: {a:3, b:2}
    // to {a:5} gives +2 for a and -2 for b.
    for (const auto& [k, v] : before)
        if (!after.contains(k)) changes.emplace_back(-v, k);
    // Sorted by size whatever the sign, so a loss of 9 comes before a gain of 4. Equal sizes come
    // in no fixed order.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return std::labs(a.first) > std::labs(b.first); });
    std::string out;
    for (size_t i = 0; i < changes.size() && i < top; ++i)
        out += "  " + std::to_string(changes[i].first) + "  " + changes[i].second + "\n";
    return out;
}

} // namespace e2e
