// A long play in one process carries nothing of the levels behind it: played from the last forest
// level into the mine, the item pool holds, when the second mine level starts, what a fresh start
// on that level holds of the forest's items and no more copies of anything than the level before
// lent at once; beside the pool and the templates loaded, it holds exactly the objects of that
// fresh start.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "gameplay/game/GMgr.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/Census.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"
#include "tests/e2e/support/ScratchDir.h"

namespace fs = std::filesystem;
using Orvane::GamePool;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

bool LevelRunning(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

// An install that has played up to `level`, its one-time wipes behind it.
void StartOn(const fs::path& dir, int level) {
    e2e::WriteStartLevel(dir, level);
}

// Copies per template name, and how many of them are lent.
struct Copies {
    size_t all = 0;
    size_t lent = 0;
};
std::map<std::string, Copies> PoolCopies() {
    std::map<std::string, Copies> out;
    auto pool = GamePool::Instance();
    if (!pool) return out;
    for (const auto& [name, entry] : pool->ENTRIES) {
        if (!entry.list) continue;
        Copies& c = out[name];
        for (const auto& copy : entry.list->objects) {
            if (!copy.gob) continue;
            ++c.all;
            if (!copy.ready) ++c.lent;
        }
    }
    return out;
}

// Live objects that are neither the item pool's copies nor the templates loaded (with their
// components): the level's own objects, components and the assets made while playing.
long ObjectsOfTheLevel() {
    // Animator controllers are loaded once, when a first object needs one, and kept like the
    // templates (the treasure chest's comes with the first chest).
    return static_cast<long>(engine::ObjectTable::LiveCount()) - e2e::PooledObjectCount() -
           e2e::TemplateObjectCount() - static_cast<long>(engine::AnimatorController::CachedCount());
}

// Plays with the autopilot until `level` runs (at most `gameSeconds`), noting per template the
// most copies lent at once.
bool PlayInto(e2e::GameSession& s, e2e::Autopilot& pilot, int level, double gameSeconds,
              std::map<std::string, size_t>* mostLent = nullptr) {
    const double end = engine::Time::timeAsDouble() + gameSeconds;
    while (!LevelRunning(level) && engine::Time::timeAsDouble() < end) {
        pilot.Step();
        s.Frame();
        if (mostLent)
            for (const auto& [name, c] : PoolCopies())
                (*mostLent)[name] = std::max((*mostLent)[name], c.lent);
    }
    return LevelRunning(level);
}

TEST(LongPlayTest, TheMineStartsWithoutTheForestsItemsAndKeepsOnlyWhatTheLastLevelNeeded) {
    // A fresh start on level 9.
    std::map<std::string, Copies> fresh;
    long freshObjects = 0;
    {
        e2e::ScratchDir dir("fresh-9");
        StartOn(dir.path(), 9);
        e2e::GameSession s(dir.path());
        e2e::Autopilot pilot;
        ASSERT_TRUE(PlayInto(s, pilot, 9, 30)) << "level 9 did not load";
        fresh = PoolCopies();
        freshObjects = ObjectsOfTheLevel();
    }

    e2e::ScratchDir dir("long-7-9");
    StartOn(dir.path(), 7);
    e2e::GameSession s(dir.path());
    e2e::Autopilot pilot;
    ASSERT_TRUE(PlayInto(s, pilot, 7, 30)) << "level 7 did not load";
    ASSERT_TRUE(PlayInto(s, pilot, 8, 900)) << "level 7 not completed; autopilot: " << pilot.Goal();
    // The forest has made the pool grow by far more wood than a start holds.
    EXPECT_GT(PoolCopies()["PickableWood"].all, 2 * fresh["PickableWood"].all);
    std::map<std::string, size_t> mostLentOnLevel8;
    ASSERT_TRUE(PlayInto(s, pilot, 9, 900, &mostLentOnLevel8))
        << "level 8 not completed; autopilot: " << pilot.Goal();

    // Nothing of levels 7 and 8 is left beside the pool and the templates.
    EXPECT_EQ(ObjectsOfTheLevel(), freshObjects);
    const std::map<std::string, Copies> now = PoolCopies();
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.at("PickableWood").all, fresh.at("PickableWood").all);
    auto pool = GamePool::Instance();
    for (const auto& [name, c] : now) {
        const size_t preload = static_cast<size_t>(pool->ENTRIES.at(name).preloadCount);
        // What level 9 has lent since it started, on top of what level 8 needed at once.
        EXPECT_LE(c.all, std::max(preload, mostLentOnLevel8[name]) + c.lent) << name;
    }
}

} // namespace
