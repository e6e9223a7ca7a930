/*
 * Checks the menu pool, which keeps its free copies as children of the pool object and lends them
 * at the scene root. Spawn and Despawn move a copy between those two places as well as switching
 * it on and off, and the same Spawned and Despawned hooks run as in the game pool.
 */
#include "framework/pools/MenuPool.h"

#include <stdexcept>

#include "platform/engine/Log.h"
#include "tests/framework/pools/PoolTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::MenuPool;

class MenuPoolTest : public PoolTest {
protected:
    static MenuPool* MakeMenuPool() {
        GameObject* g = Build({{"name", "MenuPool"}, {"components", {{{"type", "MenuPool"}}}}});
        return g->GetComponent<MenuPool>();
    }
};

TEST_F(MenuPoolTest, FreeCopiesWaitSwitchedOffUnderThePool) {
    MenuPool* pool = MakeMenuPool();
    const auto& panels = pool->POOL.at(1).objects;
    ASSERT_EQ(panels.size(), 2u);
    for (const auto& copy : panels) {
        // The menu pool always switches its copies off; it never parks them.
        EXPECT_TRUE(copy.deactivation);
        EXPECT_FALSE(copy.gob->activeSelf());
        EXPECT_EQ(copy.gob->transform()->parent(), pool->transform());
    }
}

TEST_F(MenuPoolTest, LendingDetachesToTheSceneRootAndTakingBackMovesUnderThePool) {
    MenuPool* pool = MakeMenuPool();
    GameObject* g = pool->Spawn("Panel");
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(g->transform()->parent(), nullptr);
    EXPECT_EQ(Probe(g)->hooks, (std::vector<std::string>{"Despawned", "Spawned"}));
    pool->Despawn(g);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(g->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->Spawn("Panel"), g);
}

TEST_F(MenuPoolTest, TemplateWithoutCopiesIsRegisteredButCannotBeSpawned) {
    MenuPool* pool = MakeMenuPool();
    EXPECT_TRUE(pool->ENTRIES.contains("Unused"));
    // Unlike in the game pool, the name is in ENTRIES, but no copy list exists under its id, so
    // being registered does not mean that Spawn will succeed.
    EXPECT_FALSE(pool->POOL.contains(pool->ENTRIES.at("Unused").uniqueID));
    EXPECT_THROW(pool->Spawn("Unused"), std::out_of_range);
}

TEST_F(MenuPoolTest, DebugModeLogsTheLoadWithTheMenuTexts) {
    Orvane::Logs::DEBUG = true;
    LogCapture log;
    MakeMenuPool();
    EXPECT_TRUE(log.Contains("Loading MenuPoolPrefabs from Resources, path: MenuPoolPrefabs"));
    // Panel and Unused make the 2: templates are counted whether or not they have copies.
    EXPECT_TRUE(log.Contains("Loaded MenuPoolPrefabs: 2"));
}

} // namespace
} // namespace frameworktest
