// The whole-game benchmark: the test autopilot plays levels A to B headless and prints, per
// level, the level counter, the game time and the wall time it took, how many units each of the
// level's factories made, the autopilot's errands, and what each reward paid and each lab
// experiment bought cost.
//
//   playthrough --levels A-B --data-dir DIR [--limit SECONDS] [--report-every N] [--census] [--trace]
//
// With --report-every N it also prints, after every N levels, how many objects are alive (and how
// many of them are outside the item pool), how many copies the pool holds, the most copies it had
// lent at once during those levels, the process's resident memory and heap in use, and the
// trigger contacts (and the most at once): a long play in one process should stay as light as a
// fresh start on the same level, and a level leaves nothing outside the pool behind. With --census it adds
// the kinds of objects whose counts changed since the last report (game objects by scene and name, components
// by type, other objects).
//
// With --trace it prints what the autopilot is doing every ten seconds of game time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <malloc.h>

#include "framework/persistence/Storage.h"
#include "framework/pools/GamePool.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/game/GMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/Census.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: playthrough --levels A-B --data-dir DIR [--limit SECONDS] [--report-every N] "
                 "[--census] [--trace]\n");
    return 2;
}

bool Running(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

// Resident memory of this process in MB (VmRSS), 0 where /proc is not there.
double ResidentMegabytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return static_cast<double>(kb) / 1024.0;
}

// Units made so far by each factory of the level, by object name (a level holds each once). The
// factories are looked up among all objects only now and then: walking every object of a busy
// level each time would cost the run more than the game's own frames.
class UnitCounter {
public:
    void Count(std::map<std::string, long long>& made) {
        if (countsToRegather_-- <= 0) {
            countsToRegather_ = kRegatherCounts;
            factories_.clear();
            for (engine::GameObject* g : engine::Engine::LiveObjects())
                if (auto* f = g->GetComponent<Orvane::Factory>()) factories_.emplace_back(f);
        }
        for (const engine::Ref<Orvane::Factory>& ref : factories_)
            if (Orvane::Factory* f = ref.Get()) {
                long long& n = made[f->gameObject()->name];
                if (f->UnitsMade() > n) n = f->UnitsMade();
            }
    }

private:
    static constexpr int kRegatherCounts = 30;
    std::vector<engine::Ref<Orvane::Factory>> factories_;
    int countsToRegather_ = 0;
};

e2e::Census lastCensus;
bool census = false;
size_t mostLent = 0;     // since the last report
size_t mostContacts = 0; // trigger contacts, since the last report

// Copies the item pool has lent out right now.
size_t LentNow() {
    auto pool = Orvane::GamePool::Instance();
    if (!pool) return 0;
    size_t lent = 0;
    for (const auto& [id, list] : pool->POOL)
        lent += list.objects.size() - list.freeHeap.size();
    return lent;
}

// Bytes the heap has handed out and not had back, in MB: what resident memory holds beyond the
// heap's own free pages.
double HeapInUseMegabytes() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void Report(int levelsPlayed) {
    size_t pooled = 0;
    if (auto pool = Orvane::GamePool::Instance()) pooled = pool->INSTANCE_IDS.size();
    std::printf("after %d levels: %zu objects (%ld outside the item pool), %zu pooled copies (at most %zu "
                "lent at once), %.1f MB resident, "
                "%.1f MB heap in use, %zu trigger contacts (at most %zu)\n",
                levelsPlayed, engine::ObjectTable::LiveCount(),
                static_cast<long>(engine::ObjectTable::LiveCount()) - e2e::PooledObjectCount(), pooled,
                mostLent, ResidentMegabytes(), HeapInUseMegabytes(),
                engine::PhysicsWorld::Instance().TriggerContactCount(), mostContacts);
    mostLent = 0;
    mostContacts = 0;
    if (census) {
        e2e::Census now = e2e::TakeCensus();
        std::printf("%s", e2e::CensusChanges(lastCensus, now).c_str());
        lastCensus = std::move(now);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int first = -1, last = -1, reportEvery = 0;
    bool trace = false;
    double limit = 3600; // game seconds a level may take before it counts as not completable
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d-%d", &first, &last) != 2) return Usage();
        } else if (a == "--data-dir" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (a == "--report-every" && i + 1 < argc) {
            reportEvery = std::atoi(argv[++i]);
            if (reportEvery <= 0) return Usage();
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--census") {
            census = true;
        } else if (a == "--limit" && i + 1 < argc) {
            limit = std::atof(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (first < 0 || last < first || dataDir.empty()) return Usage();
    std::filesystem::create_directories(dataDir);

    // A fresh folder starts at level A: write the stored level counter before the game reads it,
    // as an install that played up to there would hold it, with its one-time wipes behind it (the
    // second wipe would take a counter above 8 back to 8).
    const bool fresh = !std::filesystem::exists(std::filesystem::path(dataDir) / "prefs.db");
    if (fresh) e2e::WriteStartLevel(dataDir, first, first > 0);

    e2e::GameSession session(dataDir);
    e2e::Autopilot pilot;
    int completed = 0;
    for (int level = Storage::LevelTotal.Value(); level <= last; ++level) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double gameStart = engine::Time::timeAsDouble();
        // Wait for the level to run, then play until the next one runs.
        while (!Running(level) && engine::Time::timeAsDouble() - gameStart < 30)
            session.Frame();
        if (!Running(level)) {
            std::fprintf(stderr, "level %d did not load\n", level);
            return 1;
        }
        const double levelStart = engine::Time::timeAsDouble();
        std::map<std::string, long long> made;
        UnitCounter counter;
        int frame = 0;
        while (!Running(level + 1)) {
            // The level's objects go when the next one loads: count while they are there.
            if (++frame % 10 == 0 && GMgr::Instance() && GMgr::Instance()->CurrentLevelNumber() == level)
                counter.Count(made);
            if (engine::Time::timeAsDouble() - levelStart > limit) {
                std::fprintf(stderr, "level %d not completed within %.0f s of game time (autopilot: %s)\n",
                             level, limit, pilot.Goal().c_str());
                return 1;
            }
            pilot.Step();
            session.Frame();
            if (trace && frame % 600 == 0) {
                std::printf("  %.0f s: %s\n", engine::Time::timeAsDouble() - levelStart,
                            pilot.Describe().c_str());
                std::fflush(stdout);
            }
            if (reportEvery > 0) {
                mostLent = std::max(mostLent, LentNow());
                mostContacts = std::max(mostContacts, engine::PhysicsWorld::Instance().TriggerContactCount());
            }
        }
        const double gameTime = engine::Time::timeAsDouble() - levelStart;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("level %d  game time %.1f s  wall time %.2f s  made:", level, gameTime, wall);
        bool any = false;
        for (const auto& entry : made)
            if (entry.second > 0) {
                std::printf(" %s %lld", entry.first.c_str(), entry.second);
                any = true;
            }
        std::printf("%s\n", any ? "" : " nothing");
        std::printf("  errands: %s\n", pilot.TakeErrands().c_str());
        std::printf("  rewards: %s\n", pilot.TakeRewards().c_str());
        std::printf("  iridium gathered: %d\n", pilot.TakeIridium());
        std::fflush(stdout);
        ++completed;
        if (reportEvery > 0 && completed % reportEvery == 0) Report(completed);
    }
    std::printf("%d levels completed\n", completed);
    return 0;
}
