#include "framework/pools/GamePool.h"

#include <stdexcept>

#include "framework/pools/PoolEvents.h"
#include "platform/engine/Log.h"
#include "tests/framework/pools/PoolTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::GamePool;

// The game manager as the pools know it: the one announcement it makes to them at the end of a
// level.
struct GMgr {
    static inline engine::Event<>& BeforeLevelDestroy = Orvane::PoolEvents::BeforeLevelDestroy;
};

class GamePoolTest : public PoolTest {};

TEST_F(GamePoolTest, WakeRegistersTemplatesByNameAndMakesTheirCopies) {
    GamePool* pool = MakeGamePool();
    // Templates are numbered by their place among the pooled ones; "Empty" (no copies) keeps its
    // number unused and the template without a pool component is not one of them.
    ASSERT_EQ(pool->ENTRIES.size(), 4u);
    EXPECT_EQ(pool->ENTRIES.at("Crate").uniqueID, 1);
    EXPECT_FALSE(pool->ENTRIES.contains("Empty"));
    EXPECT_EQ(pool->ENTRIES.at("Parked").uniqueID, 3);
    EXPECT_EQ(pool->ENTRIES.at("Sleeper").uniqueID, 4);
    EXPECT_EQ(pool->ENTRIES.at("TestCube").uniqueID, 5);
    EXPECT_FALSE(pool->ENTRIES.at("Parked").deactivation);

    const auto& crates = pool->POOL.at(1).objects;
    ASSERT_EQ(crates.size(), 3u);
    for (const auto& copy : crates) {
        // Copies bear the template's exact name, are free and switched off, and each has woken
        // once and been taken back once.
        EXPECT_EQ(copy.gob->name, "Crate");
        EXPECT_EQ(copy.gobName, "Crate");
        EXPECT_TRUE(copy.ready);
        EXPECT_FALSE(copy.gob->activeSelf());
        EXPECT_EQ(pool->INSTANCE_IDS.at(copy.gob->GetInstanceID()).uniqueID, 1);
        EXPECT_EQ(Probe(copy.gob.Get())->awakes, 1);
        EXPECT_EQ(Probe(copy.gob.Get())->hooks, std::vector<std::string>{"Despawned"});
    }
    // One id for each copy of the four registered templates, the three crates among them.
    EXPECT_EQ(pool->INSTANCE_IDS.size(), 3u + 2u + 1u + 2u);
    EXPECT_EQ(GamePool::Instance().Get(), pool);
}

TEST_F(GamePoolTest, TemplateWithoutCopiesIsNeverRegistered) {
    GamePool* pool = MakeGamePool();
    // A template with no copies fails just like an unknown name, because neither is in ENTRIES.
    EXPECT_THROW(pool->Spawn("Empty"), std::out_of_range);
    EXPECT_THROW(pool->Spawn("NoSuchTemplate"), std::out_of_range);
}

TEST_F(GamePoolTest, LendsTheFirstFreeCopyInOrderOfCreation) {
    GamePool* pool = MakeGamePool();
    const auto& crates = pool->POOL.at(1).objects;
    GameObject* a = pool->Spawn("Crate");
    GameObject* b = pool->Spawn("Crate");
    GameObject* c = pool->Spawn("Crate");
    EXPECT_EQ(a, crates[0].gob.Get());
    EXPECT_EQ(b, crates[1].gob.Get());
    EXPECT_EQ(c, crates[2].gob.Get());
    // The order of return does not matter. c comes back before a, yet a is lent first and then c,
    // since b is still out; after all three return as b, c, a, the next two lent are a and b.
    pool->Despawn(c);
    pool->Despawn(a);
    EXPECT_EQ(pool->Spawn("Crate"), a);
    EXPECT_EQ(pool->Spawn("Crate"), c);
    pool->Despawn(b);
    pool->Despawn(c);
    pool->Despawn(a);
    EXPECT_EQ(pool->Spawn("Crate"), a);
    EXPECT_EQ(pool->Spawn("Crate"), b);
}

TEST_F(GamePoolTest, LentCopyIsSwitchedOnAndToldSo) {
    GamePool* pool = MakeGamePool();
    GameObject* g = pool->Spawn("Crate");
    EXPECT_TRUE(g->activeSelf());
    EXPECT_FALSE(pool->POOL.at(1).objects[0].ready);
    // The first hook dates from creation, when the new copy was taken back once.
    EXPECT_EQ(Probe(g)->hooks, (std::vector<std::string>{"Despawned", "Spawned"}));
    pool->Despawn(g);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(pool->POOL.at(1).objects[0].ready);
}

TEST_F(GamePoolTest, SpawningPastThePreloadedCopiesAddsOne) {
    GamePool* pool = MakeGamePool();
    for (int i = 0; i < 3; ++i)
        pool->Spawn("Crate");
    GameObject* extra = pool->Spawn("Crate");
    ASSERT_NE(extra, nullptr);
    const auto& crates = pool->POOL.at(1).objects;
    ASSERT_EQ(crates.size(), 4u);
    EXPECT_EQ(crates[3].gob.Get(), extra);
    EXPECT_EQ(extra->name, "Crate");
    EXPECT_EQ(Probe(extra)->hooks, (std::vector<std::string>{"Despawned", "Spawned"}));
    pool->Despawn(extra);
    EXPECT_EQ(crates.size(), 4u);
    EXPECT_TRUE(crates[3].ready);
}

TEST_F(GamePoolTest, WithExpansionOffTheSpawnAfterTheLastFreeCopyGivesNothing) {
    GamePool* pool = MakeGamePool(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pool->Spawn("Crate"), nullptr);
    LogCapture log;
    // Running out shows only as a null result, with no exception and no log line, so a caller has
    // to check for it.
    EXPECT_EQ(pool->Spawn("Crate"), nullptr);
    EXPECT_EQ(pool->Spawn("Crate", Vector3(1, 2, 3), Vector3(0, 90, 0)), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(pool->POOL.at(1).objects.size(), 3u);
}

TEST_F(GamePoolTest, DespawningTwiceTakesTheCopyBackOnce) {
    GamePool* pool = MakeGamePool();
    GameObject* g = pool->Spawn("Crate");
    // Despawn takes a transform as well as an object. The second call finds the copy already free
    // and does not run its hook again.
    pool->Despawn(g->transform());
    pool->Despawn(g);
    EXPECT_EQ(Probe(g)->Count("Despawned"), 2); // one at creation, one now
    // The free list holds it once: two spawns give two different copies.
    EXPECT_NE(pool->Spawn("Crate"), pool->Spawn("Crate"));
}

TEST_F(GamePoolTest, ObjectThePoolDidNotMakeCannotBeDespawned) {
    GamePool* pool = MakeGamePool();
    GameObject* stranger = GameObject::Create("Stranger");
    // Despawn throws for a foreign object; Owns answers the question without throwing.
    EXPECT_THROW(pool->Despawn(stranger), std::out_of_range);
    EXPECT_FALSE(pool->Owns(*stranger));
}

TEST_F(GamePoolTest, LentCopyKeepsThePlacementItHadWhenItCameBack) {
    GamePool* pool = MakeGamePool();
    GameObject* parent = GameObject::Create("Holder");
    GameObject* g = pool->Spawn("Crate", Vector3(1, 2, 3), Vector3(0, 90, 0), parent->transform());
    EXPECT_EQ(g->transform()->parent(), parent->transform());
    g->transform()->SetLocalScale({2, 2, 2});
    pool->Despawn(g);
    // Taking back changes neither the parent nor the placement.
    EXPECT_EQ(g->transform()->parent(), parent->transform());
    // Spawning by name alone sets no placement, so the parent, position, rotation and scale left
    // by the last borrower remain. A caller that needs a certain pose has to set it.
    GameObject* again = pool->Spawn("Crate");
    ASSERT_EQ(again, g);
    EXPECT_EQ(g->transform()->parent(), parent->transform());
    EXPECT_NEAR(g->transform()->position().x, 1, 1e-5f);
    EXPECT_NEAR(g->transform()->eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(g->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(GamePoolTest, CopiesThatDoNotSwitchOffAreParkedAndKeepRunning) {
    GamePool* pool = MakeGamePool();
    // Pool 3 belongs to Parked, whose deactivation is off: a free copy stays active and is moved
    // far away instead.
    for (const auto& copy : pool->POOL.at(3).objects) {
        EXPECT_TRUE(copy.gob->activeSelf());
        EXPECT_EQ(copy.gob->transform()->position(), Vector3(10000, 10000, 0));
    }
    GameObject* g = pool->Spawn("Parked", Vector3(1, 0, 1), Vector3(0));
    pool->Despawn(g);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(g->transform()->position(), Vector3(10000, 10000, 0));
    Frames(2);
    // Free, yet its per-frame hook runs.
    EXPECT_GT(Probe(g)->updates, 0);
}

TEST_F(GamePoolTest, CopyOfAnInactiveTemplateWakesBeforeItIsLent) {
    GamePool* pool = MakeGamePool();
    GameObject* g = pool->POOL.at(4).objects[0].gob.Get();
    // The copy has already run its wake-up although it is off now, so lending it for the first
    // time does not trigger another.
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(Probe(g)->awakes, 1);
    EXPECT_EQ(Probe(g)->hooks, std::vector<std::string>{"Despawned"});
    EXPECT_EQ(pool->Spawn("Sleeper"), g);
    EXPECT_EQ(Probe(g)->awakes, 1);
}

TEST_F(GamePoolTest, LevelDestroyReturnsEveryLentCopyOutOfTheLevel) {
    GamePool* pool = MakeGamePool();
    GameObject* level = GameObject::Create("Level");
    GameObject* stack = GameObject::Create("Stack");
    stack->transform()->SetParent(level->transform(), false);
    std::vector<GameObject*> lent;
    for (int i = 0; i < 5; ++i) // two more than preloaded
        lent.push_back(pool->Spawn("Crate", Vector3(float(i), 0, 0), Vector3(0), stack->transform()));
    GameObject* parked = pool->Spawn("Parked", Vector3(3, 3, 3), Vector3(0), level->transform());
    // A free copy that someone parented under the level is detached too.
    GameObject* freeUnderLevel = pool->Spawn("Crate");
    // The five crates above were all out, so this is a sixth copy, made on demand; it is free
    // again before it is put under the level.
    pool->Despawn(freeUnderLevel);
    freeUnderLevel->transform()->SetParent(level->transform(), true);

    // Copies still under the level would be destroyed along with it, so they have to be detached
    // here, while the level still exists.
    GMgr::BeforeLevelDestroy.Raise();

    for (GameObject* g : lent) {
        EXPECT_FALSE(g->activeSelf());
        EXPECT_EQ(g->transform()->parent(), nullptr);
    }
    EXPECT_EQ(parked->transform()->position(), Vector3(10000, 10000, 0));
    EXPECT_EQ(freeUnderLevel->transform()->parent(), nullptr);
    EXPECT_EQ(Probe(freeUnderLevel)->Count("Despawned"), 2); // no extra take-back of a free copy
    for (auto& [id, list] : pool->POOL)
        for (const auto& copy : list.objects) {
            EXPECT_TRUE(copy.ready);
            EXPECT_FALSE(copy.gob->transform()->IsChildOf(level->transform()));
        }
    // The crates have left their direct parent and are not merely switched off beneath it.
    EXPECT_EQ(stack->transform()->childCount(), 0);
}

TEST_F(GamePoolTest, LevelDestroySkipsPooledComponentsThePoolDidNotMake) {
    GamePool* pool = MakeGamePool();
    GameObject* level = GameObject::Create("Level");
    // A crate placed straight into the level, not lent by the pool.
    GameObject* placed = Instantiate(*Resources::LoadTemplate("GamePoolPrefabs/A_Crate"), level->transform());
    GameObject* lent = pool->Spawn("Crate", Vector3(0), Vector3(0), level->transform());
    // Despawn throws for an object the pool did not make, so the level clean-up has to pass over
    // the placed crate, which stays on in the level.
    EXPECT_NO_THROW(GMgr::BeforeLevelDestroy.Raise());
    EXPECT_FALSE(lent->activeSelf());
    EXPECT_EQ(lent->transform()->parent(), nullptr);
    EXPECT_TRUE(placed->activeSelf());
}

TEST_F(GamePoolTest, DestroyedCopiesLeaveTheEventAndAreNotLentAgain) {
    GamePool* pool = MakeGamePool();
    // A copy keeps a handler of its own on the event, so destroying one copy must lower the count
    // by exactly one; a handler left behind would refer to a dead object.
    const size_t handlers = GMgr::BeforeLevelDestroy.Count();
    GameObject* first = pool->Spawn("Crate");
    pool->Despawn(first);
    Destroy(first);
    // The frame lets the destruction take effect before the handlers are counted.
    Frames(1);
    EXPECT_EQ(GMgr::BeforeLevelDestroy.Count(), handlers - 1);
    GameObject* next = pool->Spawn("Crate");
    ASSERT_NE(next, nullptr);
    // The dead copy keeps slot 0 in the list and is passed over, so the next one lent is slot 1.
    EXPECT_EQ(next, pool->POOL.at(1).objects[1].gob.Get());
    EXPECT_NO_THROW(GMgr::BeforeLevelDestroy.Raise());
}

// Copies of "Crate" (3 preloaded) lent at once, then all given back.
void LendAtOnceAndReturn(GamePool& pool, int count) {
    std::vector<GameObject*> out;
    for (int i = 0; i < count; ++i)
        out.push_back(pool.Spawn("Crate"));
    for (GameObject* g : out)
        pool.Despawn(g);
}

TEST_F(GamePoolTest, ReleaseKeepsWhatWasLentAtOnceSinceTheLastReleaseAndDestroysTheRest) {
    GamePool* pool = MakeGamePool();
    const size_t otherCopies = pool->INSTANCE_IDS.size() - 3;
    auto& crates = pool->POOL.at(1).objects;
    // A level that needed eight crates at once: the next one may need them too.
    LendAtOnceAndReturn(*pool, 8);
    EXPECT_EQ(pool->ReleaseExtraCopies(), 0);
    ASSERT_EQ(crates.size(), 8u);
    // A level that needed two: the five beyond the preloaded three go, the newest ones.
    std::vector<Ref<GameObject>> made;
    for (const auto& copy : crates)
        made.push_back(copy.gob);
    LendAtOnceAndReturn(*pool, 2);
    EXPECT_EQ(pool->ReleaseExtraCopies(), 5);
    Frames(1);
    ASSERT_EQ(crates.size(), 3u);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(static_cast<bool>(made[i]), i < 3) << i;
    EXPECT_EQ(pool->INSTANCE_IDS.size(), otherCopies + 3);
    // What stays lends as before, in order of creation, and grows again when asked.
    EXPECT_EQ(pool->Spawn("Crate"), made[0].Get());
    EXPECT_EQ(pool->Spawn("Crate"), made[1].Get());
    EXPECT_EQ(pool->Spawn("Crate"), made[2].Get());
    GameObject* fourth = pool->Spawn("Crate");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(crates.size(), 4u);
    pool->Despawn(fourth);
    EXPECT_TRUE(crates[3].ready);
}

TEST_F(GamePoolTest, ReleaseKeepsLentCopiesWhereverTheyStandAndTakesThemBackLater) {
    GamePool* pool = MakeGamePool();
    auto& crates = pool->POOL.at(1).objects;
    std::vector<GameObject*> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(pool->Spawn("Crate"));
    for (int i = 0; i < 5; ++i)
        pool->Despawn(out[static_cast<size_t>(i)]);
    pool->ReleaseExtraCopies(); // six were out at once: all stay
    ASSERT_EQ(crates.size(), 6u);
    // Since then one copy (the sixth) has been out at once: the preloaded three stay, the fourth
    // and fifth go, the lent sixth stays and moves up to fourth place.
    EXPECT_EQ(pool->ReleaseExtraCopies(), 2);
    Frames(1);
    ASSERT_EQ(crates.size(), 4u);
    EXPECT_EQ(crates[3].gob.Get(), out[5]);
    EXPECT_FALSE(crates[3].ready);
    EXPECT_EQ(pool->INSTANCE_IDS.at(out[5]->GetInstanceID()).index, 3);
    EXPECT_TRUE(out[5]->activeSelf());
    pool->Despawn(out[5]);
    EXPECT_TRUE(crates[3].ready);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pool->Spawn("Crate"), crates[static_cast<size_t>(i)].gob.Get()) << i;
}

TEST_F(GamePoolTest, ReleaseForgetsCopiesThatLevelCodeDestroyed) {
    GamePool* pool = MakeGamePool();
    GameObject* doomed = pool->Spawn("Crate");
    const int doomedId = doomed->GetInstanceID();
    Destroy(doomed);
    Frames(1);
    EXPECT_TRUE(pool->INSTANCE_IDS.contains(doomedId));
    EXPECT_EQ(pool->ReleaseExtraCopies(), 0);
    EXPECT_FALSE(pool->INSTANCE_IDS.contains(doomedId));
    auto& crates = pool->POOL.at(1).objects;
    ASSERT_EQ(crates.size(), 2u);
    EXPECT_EQ(pool->Spawn("Crate"), crates[0].gob.Get());
    EXPECT_EQ(pool->Spawn("Crate"), crates[1].gob.Get());
}

TEST_F(GamePoolTest, DebugModeLogsTheLoad) {
    Orvane::Logs::DEBUG = true;
    // Set up before the pool is made, since the lines are written while it loads.
    LogCapture log;
    MakeGamePool();
    EXPECT_TRUE(log.Contains("Loading GamePoolPrefabs from Resources, path: GamePoolPrefabs"));
    // Templates found, the one without copies included.
    EXPECT_TRUE(log.Contains("Loaded GamePoolPrefabs: 5"));
}

TEST_F(GamePoolTest, SecondPoolInTheSceneIsRemovedAndTheFirstStays) {
    GamePool* first = MakeGamePool();
    GamePool* second = MakeGamePool();
    // The raw pointer dangles once the second pool is destroyed; the Ref turns false instead and
    // can be tested.
    Ref<GamePool> secondRef(second);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(GamePool::Instance().Get(), first);
}

// Runs the same pool set-up on a data folder of its own, in which two templates share a name.
class DuplicateNamePoolTest : public PoolTest {
protected:
    std::filesystem::path DataRoot() const override {
        return std::filesystem::path(WC_SOURCE_DIR) / "tests/framework/pools/data-duplicate";
    }
};

TEST_F(DuplicateNamePoolTest, TwoTemplatesOfOneNameEndTheLoad) {
    // The pool's Awake throws; the engine logs it as a fault of the pool and goes on.
    LogCapture log;
    MakeGamePool();
    EXPECT_EQ(log.Count("Exception in GamePool (GamePool.Awake): An item with the same key has already been "
                        "added. Key: Twin"),
              1u);
}

} // namespace
} // namespace frameworktest
