/*
 * Checks how a singleton asset is looked up: a live cached one first, then a search of the loaded
 * objects, then the type's own loader if it has one. Two small asset types stand for the cases
 * without and with a loader. The tests put assets into the asset scene or a live scene, unload
 * some of them, and watch which one Instance() yields next.
 */
#include "framework/base/SingletonAsset.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

// An asset type without a loader: it is found only when something has loaded it.
class FoundAsset : public Orvane::SingletonAsset<FoundAsset> {
public:
    int value = 0;
    static void Describe(TypeBuilder<FoundAsset>& t) { t.Field("value", &FoundAsset::value); }
};

// An asset type with a loader, called when none is loaded.
class LoadedAsset : public Orvane::SingletonAsset<LoadedAsset> {
public:
    static inline int loads = 0;
    // Puts the new asset into the asset scene, as AddAsset does for the other type, and counts its
    // runs so that a test can tell a cached answer from a fresh load.
    static LoadedAsset* LoadAsset() {
        ++loads;
        GameObject* g = Engine::NewObject("Loaded", Resources::AssetScene(), nullptr);
        return g->AddComponent<LoadedAsset>();
    }
};

class SingletonAssetTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterType<FoundAsset, Component>("FoundAsset");
        RegisterType<LoadedAsset, Component>("LoadedAsset");
        // The counter is static and outlives a test, so it has to start from 0 each time.
        LoadedAsset::loads = 0;
    }
    static FoundAsset* AddAsset(int value) {
        GameObject* g = Engine::NewObject("Asset", Resources::AssetScene(), nullptr);
        auto* a = g->AddComponent<FoundAsset>();
        a->value = value;
        return a;
    }
};

// An empty result must not be remembered: the first call finds nothing, and the asset added after
// it is found by the second.
TEST_F(SingletonAssetTest, NoneLoadedGivesNothingAndTheNextCallSearchesAgain) {
    EXPECT_FALSE(FoundAsset::Instance());
    FoundAsset* asset = AddAsset(7);
    EXPECT_EQ(FoundAsset::Instance().Get(), asset);
}

TEST_F(SingletonAssetTest, FirstLoadedAssetIsFoundAndKeptWhileItLives) {
    FoundAsset* first = AddAsset(1);
    AddAsset(2);
    EXPECT_EQ(FoundAsset::Instance()->value, 1);
    // Unloads at once, without waiting for a frame to end, so the very next Instance() call
    // already has to notice that its cached asset is gone.
    Engine::UnloadObjectNow(first->gameObject());
    // The cached asset is gone: the search finds the other one.
    EXPECT_EQ(FoundAsset::Instance()->value, 2);
}

TEST_F(SingletonAssetTest, AssetsInLiveScenesCountToo) {
    GameObject* g = GameObject::Create("InScene");
    FoundAsset* asset = g->AddComponent<FoundAsset>();
    EXPECT_EQ(FoundAsset::Instance().Get(), asset);
}

TEST_F(SingletonAssetTest, LoaderRunsOnlyWhenNoAssetIsLoaded) {
    LoadedAsset* loaded = LoadedAsset::Instance().Get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(LoadedAsset::Instance().Get(), loaded);
    EXPECT_EQ(LoadedAsset::loads, 1);
    // Unloading the only asset leaves both the cache and the search empty, so the loader runs a
    // second time and the count goes from 1 to 2.
    Engine::UnloadObjectNow(loaded->gameObject());
    EXPECT_NE(LoadedAsset::Instance().Get(), nullptr);
    EXPECT_EQ(LoadedAsset::loads, 2);
}

} // namespace
} // namespace frameworktest
