// Shared set-up of the workers' tests: the build sites' world (its game data, pools, in-memory
// stores and request record) with the fixtures of this folder.
#pragma once

#include <fstream>

#include "tests/gameplay/buildings/BuildingsTestSupport.h"

namespace workerstest {

using namespace buildingstest;

class WorkersTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        MakePool();
    }
    // A live copy of a fixture of tests/gameplay/workers/data at a level counter.
    static GameObject* LoadAt(const std::string& name, int levelCounter) {
        Storage::LevelTotal.SetValue(levelCounter);
        return LoadFixtureFrom(SourceDir() / "tests/gameplay/workers/data", name);
    }
    // Ends the world's objects and empties the save file for the next case, keeping a pool.
    static void NextCase() {
        ClearWorld();
        MakePool();
    }
};

} // namespace workerstest
