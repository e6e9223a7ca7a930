// Shared set-up of the pool tests: the test templates under data/ and a pooled component that
// records the hooks it receives.
#pragma once

#include <string>
#include <vector>

#include "framework/pools/GamePool.h"
#include "framework/pools/MenuPool.h"
#include "framework/pools/PoolEvents.h"
#include "platform/engine/Types.h"
#include "platform/physics/Physics.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {

// A pooled component that counts its hooks, in the order they come.
class PoolProbe : public Orvane::PoolableObject {
public:
    int awakes = 0, updates = 0;
    std::vector<std::string> hooks; // "Spawned", "Despawned"

    void OnSpawned() override { hooks.push_back("Spawned"); }
    void OnDespawned() override { hooks.push_back("Despawned"); }
    // Counts from the creation of the copy, so the take-back that follows its first waking is
    // included.
    int Count(const std::string& hook) const {
        return static_cast<int>(std::count(hooks.begin(), hooks.end(), hook));
    }

protected:
    // The base class has its own waking work, so an override must pass the call on.
    void Awake() override {
        PoolableObject::Awake();
        ++awakes;
    }
    void Update() override { ++updates; }
};

inline std::filesystem::path PoolTestData() {
    return std::filesystem::path(WC_SOURCE_DIR) / "tests/framework/pools/data";
}

class PoolTest : public FrameworkTest {
protected:
    // The types must be registered before a test builds a pool, because templates name their
    // components by string. The level-destroy event is static and outlives a test, so handlers
    // left on it are dropped here and again after tear-down.
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterPhysicsTypes();
        RegisterPhysicsSystem();
        RegisterType<PoolProbe, Orvane::PoolableObject>("PoolProbe");
        Orvane::PoolEvents::BeforeLevelDestroy.Clear();
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        Orvane::PoolEvents::BeforeLevelDestroy.Clear();
    }
    std::filesystem::path DataRoot() const override { return PoolTestData(); }

    // The pool loads its templates while it wakes, so the returned pointer is ready for Spawn.
    // Passing false makes Spawn return null once the free copies run out.
    static Orvane::GamePool* MakeGamePool(bool expand = true) {
        GameObject* g = Build(
            {{"name", "GamePool"}, {"components", {{{"type", "GamePool"}, {"expandIfNeeded", expand}}}}});
        return g->GetComponent<Orvane::GamePool>();
    }
    // Gives null for a null object as well as for one without a probe.
    static PoolProbe* Probe(GameObject* g) { return g ? g->GetComponent<PoolProbe>() : nullptr; }
};

} // namespace frameworktest
