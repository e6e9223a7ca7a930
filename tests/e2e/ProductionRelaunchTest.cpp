// The forest's production chain as the autopilot runs it, and a relaunch in the middle of the
// level: every factory comes back with the input counter and the output its record holds, every
// mill worker with his recorded energy.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"
#include "tests/e2e/support/ScratchDir.h"

namespace {

using nlohmann::json;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

bool Running(int level) {
    auto gm = GMgr::Instance();
    return gm && gm->GameRunning && gm->CurrentLevelNumber() == level;
}

template <typename T>
std::map<std::string, T*> Live() {
    std::map<std::string, T*> out;
    for (engine::GameObject* g : engine::Engine::LiveObjects())
        if (T* c = g->GetComponent<T>(); c && g->activeInHierarchy()) out[g->Path()] = c;
    return out;
}

int Held(const Orvane::Factory& f) {
    const Orvane::PickableStack* s = f.productionStack.Get();
    return s ? s->PickableCount() : 0;
}

void StartOn(const std::filesystem::path& dir, int level) {
    e2e::WriteStartLevel(dir, level);
}

TEST(ProductionRelaunchTest, ARelaunchMidLevelBringsBackFactoryCountersOutputAndWorkersEnergy) {
    e2e::ScratchDir dir("production-relaunch");
    StartOn(dir.path(), 3);
    e2e::GameSession s(dir.path());
    e2e::Autopilot pilot;
    for (int i = 0; i < 1200 && !Running(3); ++i)
        s.Frame();
    ASSERT_TRUE(Running(3));

    // Play until the records say the brickworks holds wood and bricks and a mill worker has tired.
    auto record = [](const std::string& key) {
        auto text = storage::SaveFile::Instance().Load(key);
        return text ? json::parse(*text, nullptr, false) : json();
    };
    auto busy = [&record] {
        auto factories = Live<Orvane::Factory>();
        auto works = factories.find("LevelForest/Brickworks");
        if (works == factories.end()) return false;
        const json r = record(works->second->SaveKey());
        if (!r.is_object() || r["deliveryAmount"].get<int>() < 1 || r["productionAmount"].get<int>() < 1)
            return false;
        for (auto& [path, w] : Live<Orvane::Lumberman>())
            if (const json e = record(w->SaveKey()); e.is_object() && e["energy"].get<int>() < w->MaxEnergy())
                return true;
        return false;
    };
    const double end = engine::Time::timeAsDouble() + 900;
    while (!busy() && engine::Time::timeAsDouble() < end) {
        pilot.Step();
        s.Frame();
    }
    ASSERT_TRUE(busy()) << "the chain did not get going; autopilot: " << pilot.Describe();
    std::map<std::string, std::string> keys;
    for (auto& [path, f] : Live<Orvane::Factory>())
        keys[path] = f->SaveKey();
    for (auto& [path, w] : Live<Orvane::Lumberman>())
        keys[path] = w->SaveKey();

    s.Relaunch();
    // What the save file holds now is what this launch reads.
    std::map<std::string, json> records;
    for (auto& [path, key] : keys) {
        records[path] = record(key);
        ASSERT_TRUE(records[path].is_object()) << path << " keeps no record";
    }
    for (int i = 0; i < 1200 && !Running(3); ++i)
        s.Frame();
    ASSERT_TRUE(Running(3));
    // The level restored its pieces when it was built; compare before they work on.
    for (auto& [path, f] : Live<Orvane::Factory>()) {
        ASSERT_TRUE(records.count(path)) << path << " was not there before the relaunch";
        const json& r = records[path];
        // One production tick may have run in the frame the level started.
        const int input = r["deliveryAmount"].get<int>();
        EXPECT_TRUE(f->CurrentDeliveryAmount == input ||
                    f->CurrentDeliveryAmount == input - f->DeliveryConsumeAmountOnProduction)
            << path << ": input " << f->CurrentDeliveryAmount << ", record " << r;
        const int output = r["productionAmount"].get<int>();
        EXPECT_GE(Held(*f), output) << path << ", record " << r;
        EXPECT_LE(Held(*f), output + f->ProductionAmountPerTick) << path << ", record " << r;
        records.erase(path);
    }
    for (auto& [path, w] : Live<Orvane::Lumberman>()) {
        ASSERT_TRUE(records.count(path)) << path << " was not there before the relaunch";
        const json& r = records[path];
        EXPECT_EQ(w->IsExhausted(), r["exhausted"].get<bool>()) << path;
        EXPECT_LE(w->Energy(), r["energy"].get<int>()) << path;
        EXPECT_GE(w->Energy(), r["energy"].get<int>() - 1) << path << ": at most one swing since the start";
        records.erase(path);
    }
    EXPECT_TRUE(records.empty()) << "pieces that were built before the relaunch are missing: "
                                 << records.size();
}

} // namespace
