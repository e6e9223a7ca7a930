// The level: save indexes, wiping and restoring its sites, the lab, the pads, the starting pile
// once per level, the boat presentation and the end show.
#include "BuildingsTestSupport.h"

#include <fstream>
#include <functional>

#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/items/PickablePile.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/Lumberman.h"

namespace buildingstest {
namespace {

using Orvane::UnlockableBoat;

// Builds levels from JSON fixtures and checks what a level does on load, on Initialize, on
// ClearSaves and once its boat is paid. LoadLevel makes the game manager with the level counter,
// builds the fixture and registers it as the current level; the tests then drive it by hand and
// move the clock with Seconds. EndShowTest adds a cover, a camera and the player before paying the
// boat, while LevelWorksTest loads a second fixture with factories and workers. Save records,
// preferences and the level counter outlive a single level, so tests that load several levels
// clear the world between them and set the stored values they rely on.
class LevelTest : public BuildingsTest {
protected:
    Level* LoadLevel(int levelCounter, bool running = true) {
        // The manager comes before the fixture because the sites take their numbers while the
        // fixture is being built, and those numbers depend on the level counter.
        game = MakeGameManager(running, levelCounter);
        root = LoadFixture("level");
        Level* level = root->GetComponent<Level>();
        game->currentLevel = level;
        return level;
    }
    // The camera is an object of its own, outside the level fixture, so a test that expects a
    // presentation has to make one before it triggers the level.
    static Orvane::CameraFollow* MakeCamera() {
        GameObject* g =
            Build({{"name", "Camera"}, {"components", json::array({{{"type", "CameraFollow"}}})}});
        return g->GetComponent<Orvane::CameraFollow>();
    }
    // Paths start below the level's root, as in "Yard/Shed". The lookup uses the current root, so
    // it follows the latest LoadLevel.
    Unlockable* Site(const std::string& path) { return FindComponent<Unlockable>(root, path); }
    // LoadLevel replaces this pointer and root together, so pointers taken from an earlier level
    // must not be used after the next load.
    GMgr* game = nullptr;
    GameObject* root = nullptr;
};

TEST_F(LevelTest, NumbersItsSitesInHierarchyOrderFromTheLevelWithinItsWorld) {
    // Level 11 is 3 within its world of eight (11 % 8 = 3), so it must give the same numbers as
    // level 3.
    for (int L : {0, 3, 11}) {
        Level* level = LoadLevel(L);
        ASSERT_EQ(level->allUnlockables.size(), 4u);
        const char* order[] = {"Mill", "Yard/Shed", "Yard/Experiment", "Shore/Boat"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(level->allUnlockables[static_cast<size_t>(i)].Get(), Site(order[i])) << order[i];
            // On level 11 the Mill gets 3, the Shed 4, the Experiment 5 and the Boat 6. Moving a
            // site in the fixture's hierarchy changes its number and with it the save key.
            EXPECT_EQ(Site(order[i])->UnlockableIndex(), L % 8 + i) << order[i] << " on level " << L;
        }
        EXPECT_EQ(Site("Yard/Shed")->SaveKey(), "unlockable_" + std::to_string(L % 8 + 1));
        // The counter holds how many sites were numbered, without the level's offset: 4 on level 0
        // and on level 11 alike.
        EXPECT_EQ(level->UnlockableIndex(), 4);
        EXPECT_TRUE(level->allFactories.empty());
        EXPECT_TRUE(level->allLumbermen.empty());
        // This fixture has no factories or workers, so their counters stay at zero; LevelWorksTest
        // covers the filled case.
        EXPECT_EQ(level->FactoryIndex(), 0);
        EXPECT_EQ(level->LumbermanIndex(), 0);
        ClearWorld();
    }
}

TEST_F(LevelTest, TheExtraWorkersShowFromLevelOneAndTheExtraTreePadStartsHidden) {
    for (int L : {0, 1, 9}) {
        LoadLevel(L);
        EXPECT_EQ(Find(root, "ExtraWorkers")->activeSelf(), L > 0) << "level " << L;
        EXPECT_FALSE(Find(root, "ExtraTreePad")->activeSelf()) << "level " << L;
        ClearWorld();
    }
}

TEST_F(LevelTest, TheExtraTreePadPopsToOnePointThreeAndShrinksAway) {
    Level* level = LoadLevel(2);
    GameObject* pad = Find(root, "ExtraTreePad");
    // Showing activates the pad at once but starts it from scale zero, so it has to be checked
    // before any time passes.
    level->ToggleExtraTreeTrigger(true);
    EXPECT_TRUE(pad->activeSelf());
    EXPECT_FLOAT_EQ(pad->transform()->localScale().x, 0.0f);
    Seconds(0.45);
    EXPECT_NEAR(pad->transform()->localScale().x, 1.3f, 1e-4f);
    level->ToggleExtraTreeTrigger(false);
    // Hiding works the other way round from showing: the pad is inactive at once, yet its scale
    // still runs down to zero, so the shrinking must not depend on the object being active.
    EXPECT_FALSE(pad->activeSelf());
    Seconds(0.45);
    EXPECT_NEAR(pad->transform()->localScale().x, 0.0f, 1e-4f);
}

TEST_F(LevelTest, ClearingWipesTheRecordsOfEverySite) {
    Level* level = LoadLevel(3);
    // Level 3 owns the keys 3 to 6. The loop writes 0 to 5, which gives records on both sides of
    // the level's first number.
    for (int i = 0; i < 6; ++i)
        storage::SaveFile::Instance().Save("unlockable_" + std::to_string(i), "{}");
    storage::SaveFile::Instance().Save("player_data", "{}");
    level->ClearSaves();
    // The range runs from the Mill's key, 3, to the Boat's, 6.
    for (int i = 3; i < 7; ++i)
        EXPECT_FALSE(storage::SaveFile::Instance().KeyExists("unlockable_" + std::to_string(i))) << i;
    // Keys below the level's first number belong to other levels and must survive, as must the
    // player's own record: the wipe goes key by key and does not empty the file.
    for (int i : {0, 1, 2})
        EXPECT_TRUE(storage::SaveFile::Instance().KeyExists("unlockable_" + std::to_string(i))) << i;
    EXPECT_TRUE(storage::SaveFile::Instance().KeyExists("player_data"));
}

TEST_F(LevelTest, InitialisingRestoresEverySiteButTheManualOnes) {
    Storage::LevelTotal.SetValue(1);
    // A half-paid site: 9 of 20 collected, still locked, but already active in the scene. The 9
    // differs from a fresh site's 0, so a restored amount can be told from an untouched one.
    const char* revealed = R"({"IsUnlocked":false,"requiredResources":[
        {"type":1,"requiredAmount":20,"collectedAmount":9,"AllCollected":false}],
        "AllCollected":false,"GameobjectActive":true})";
    // Level 1 numbers its four sites from 1, so these are exactly their keys.
    for (int i = 1; i < 5; ++i)
        storage::SaveFile::Instance().Save("unlockable_" + std::to_string(i), revealed);
    Level* level = LoadLevel(1);
    // Loading alone does not apply the records; Initialize reads them, so they must be in the save
    // file by this point.
    level->Initialize();
    EXPECT_EQ(Site("Mill")->requiredResources[0].collectedAmount, 9);
    EXPECT_TRUE(Site("Yard/Shed")->gameObject()->activeSelf()) << "its record says it was revealed";
    EXPECT_EQ(Site("Yard/Experiment")->requiredResources[0].collectedAmount, 0) << "the lab loads its own";
    EXPECT_EQ(Site("Shore/Boat")->requiredResources[0].collectedAmount, 9);
}

TEST_F(LevelTest, TheLabShowsFromLevelOneAndIsPresentedOnItsTutorialLevels) {
    struct Case {
        int level;
        bool shown, presented;
    };
    // Levels 4 and 10 separate the two answers: the lab is there, but the camera is not sent to
    // it. Level 0 has neither.
    const Case cases[] = {{0, false, false}, {1, true, true}, {3, true, true},  {4, true, false},
                          {8, true, true},   {9, true, true}, {10, true, false}};
    for (const Case& c : cases) {
        // The camera has to exist before Initialize, which starts the presentation.
        Orvane::CameraFollow* follow = MakeCamera();
        Level* level = LoadLevel(c.level);
        level->Initialize();
        EXPECT_EQ(Find(root, "Lab")->activeSelf(), c.shown) << "level " << c.level;
        // Read straight after Initialize, with no time passed, so the camera move must start
        // within that call.
        EXPECT_EQ(follow->MovingToUnlocked(), c.presented) << "level " << c.level;
        Seconds(3.5); // the presentation ends
        ClearWorld();
    }
}

TEST_F(LevelTest, TheStartingPileComesOncePerLevelAndTheNextLevelBringsItsOwn) {
    MakePool();
    // The flag is kept in the preference store, so it is cleared here to give the test a known
    // start.
    Level::StartingPileSpawnedOnThisLevel().SetValue(false);
    Level* level = LoadLevel(3);
    auto* stack = FindComponent<Orvane::PickableStack>(root, "Pile");
    level->Initialize();
    // Level 3 brings 80 items, the amount StartingPileCount gives for it.
    EXPECT_EQ(stack->PickableCount(), 80);
    EXPECT_TRUE(Level::StartingPileSpawnedOnThisLevel().Value());
    // Reading the stored value itself shows that the flag would outlast the process, which the
    // relaunch below relies on. The default of -1 tells a missing entry from a cleared one.
    EXPECT_EQ(storage::PreferenceStore::Instance().GetInt("StartingPileSpawnedOnThisLevel", -1), 1);
    // A second launch on the same level: a fresh level copy, the flag still set.
    ClearWorld();
    // The rebuilt world gets its pool before Initialize may spawn the pile.
    MakePool();
    level = LoadLevel(3);
    stack = FindComponent<Orvane::PickableStack>(root, "Pile");
    level->Initialize();
    // Still empty, because the stored flag tells the new copy that its pile has already been given
    // out.
    EXPECT_EQ(stack->PickableCount(), 0);
    // The next level clears the flag, and its own pile comes.
    game->LoadNextLevel();
    EXPECT_FALSE(Level::StartingPileSpawnedOnThisLevel().Value());
    ClearWorld();
    MakePool();
    // The level is taken from the counter that LoadNextLevel has just raised from 3 to 4, which is
    // why 160 items are expected below.
    level = LoadLevel(Storage::LevelTotal.Value());
    stack = FindComponent<Orvane::PickableStack>(root, "Pile");
    level->Initialize();
    EXPECT_EQ(stack->PickableCount(), 160);
}

TEST_F(LevelTest, LevelZeroHasNoPileButStillMarksItSpawned) {
    MakePool();
    Level::StartingPileSpawnedOnThisLevel().SetValue(false);
    Level* level = LoadLevel(0);
    level->Initialize();
    EXPECT_EQ(FindComponent<Orvane::PickableStack>(root, "Pile")->PickableCount(), 0);
    // The flag records that the level was handled, not that items appeared, so it is set even when
    // the count is zero.
    EXPECT_TRUE(Level::StartingPileSpawnedOnThisLevel().Value());
}

TEST_F(LevelTest, StartingPileSizesFollowTheLevelCounter) {
    // The first world doubles from 20 at level 1 to 160 at level 4; doubling again would give 320,
    // but the size stays at 250. Level 8 starts the same run over. From level 16 the steps are
    // larger: 0, 120, 240, then 250 again.
    const std::pair<int, int> sizes[] = {{0, 0},    {1, 20},   {2, 40},   {3, 80},   {4, 160},
                                         {5, 250},  {7, 250},  {8, 0},    {9, 20},   {10, 40},
                                         {11, 80},  {12, 160}, {13, 250}, {15, 250}, {16, 0},
                                         {17, 120}, {18, 240}, {19, 250}, {25, 250}};
    for (auto [L, n] : sizes)
        EXPECT_EQ(Orvane::PickablePile::StartingPileCount(L), n) << "level " << L;
}

TEST_F(LevelTest, TheBoatIsPresentedOnLevelsZeroAndEightAfterOneAndAHalfSecondsOfRealTime) {
    // Level 5 is the control: it goes through the same wait without a camera move.
    for (int L : {0, 8, 5}) {
        Orvane::CameraFollow* follow = MakeCamera();
        Level* level = LoadLevel(L);
        Time::SetTimeScale(0); // real time runs on
        level->CheckMoveToBoat();
        // The checks at 1.4 s and 1.6 s enclose the delay. With the time scale at zero, a delay
        // counted in game time would not end at all.
        Seconds(1.4);
        EXPECT_FALSE(follow->MovingToUnlocked()) << "level " << L;
        Seconds(0.2);
        EXPECT_EQ(follow->MovingToUnlocked(), L == 0 || L == 8) << "level " << L;
        // The time scale is shared state, so it is put back before the presentation plays out and
        // the next level is loaded.
        Time::SetTimeScale(1);
        Seconds(3.5);
        ClearWorld();
    }
}

// Plays what follows the last delivery to the boat: the jump aboard, the sail away, the cover and
// the change of level.
class EndShowTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Both values start above zero so that a reset to zero can be seen.
        Storage::ExtraTrees.SetValue(2);
        Storage::ExtraLumbermans.SetValue(1);
    }
    // The boat's price is paid in full on a level with a camera, the player and a level cover.
    Level* PayTheBoat(int L) {
        Level* level = LoadLevel(L);
        GameObject* cover = Build(
            {{"name", "Cover"},
             {"components", json::array({{{"type", "CanvasGroup"}}, {{"type", "WhiteLoadingBackground"}}})}});
        // The cover, the camera and the player must be in place before the deliveries below,
        // because the last one unlocks the boat and starts the show that uses them.
        game->loading = cover->GetComponent<Orvane::WhiteLoadingBackground>();
        MakeCamera();
        MakePlayer(Vector3(20, 0, -8));
        boat = level->unlockableBoat.Get();
        // Each line gets its full scaled amount in one delivery, so the boat unlocks on the last
        // line, whatever the level's price is.
        for (auto& line : boat->requiredResources)
            boat->Deliver(line.type, line.requiredAmount);
        return level;
    }
    // Null until PayTheBoat has run, and valid for the level it loaded.
    UnlockableBoat* boat = nullptr;
};

TEST_F(EndShowTest, ThePaidBoatStopsTheGameAndReportsTheFinish) {
    PayTheBoat(3);
    // No time has passed since the payment, so all these effects belong to the unlock itself and
    // not to a later step of the show.
    EXPECT_FALSE(game->GameRunning);
    EXPECT_TRUE(game->LevelRecentlyCompleted);
    // Exactly one report is expected, although the price may take several deliveries.
    EXPECT_EQ(CountRequests("level_finish"), 1u);
    EXPECT_FALSE(Find(root, "Shore/Boat/Canvas")->activeSelf());
    // The wake is hidden on payment and comes back when the boat leaves, which the timed test
    // below checks at 1.35 s.
    EXPECT_FALSE(Find(root, "Shore/Boat/Model/Wake1")->activeSelf());
}

TEST_F(EndShowTest, RunsItsStepsAtTheirTimesAndLoadsTheNextLevelAtThreePointSix) {
    PayTheBoat(3);
    auto* follow = Orvane::CameraFollow::Instance().Get();
    Transform* avatar = AvatarTransform();
    // The seat's position is read before the boat moves, so it can be compared with where the jump
    // lands.
    const Vector3 seat = boat->playerAnimator->transform()->position();

    Seconds(0.25);
    // The steps are checked in pairs, just before and just after they are due. This pair places
    // the camera's change of target between 0.25 s and 0.35 s.
    EXPECT_NE(follow->target.Get(), boat->boatModel->transform());
    Seconds(0.1); // 0.35 s
    EXPECT_EQ(follow->target.Get(), boat->boatModel->transform());
    // The jump has not begun while the camera turns to the boat; its sound falls between 0.35 s
    // and 0.75 s and is played once.
    EXPECT_EQ(CountRequests("sound PLAYER_JUMP 1 1"), 0u);
    Seconds(0.4); // 0.75 s
    EXPECT_EQ(CountRequests("sound PLAYER_JUMP 1 1"), 1u);
    Seconds(0.5); // 1.25 s
    GameObject* runningFigure = Find(avatar->gameObject(), "Figure");
    // Shortly before landing the player's own figure is still the one on show. The swap to the
    // seated figure happens on landing, so the two are not visible together at either check.
    EXPECT_TRUE(runningFigure->activeSelf());
    EXPECT_FALSE(boat->playerAnimator->gameObject()->activeSelf());
    Seconds(0.1); // 1.35 s: the jump has landed and the boat leaves
    // The player lands on the seat in x and z; the height is left out of the comparison.
    EXPECT_NEAR(avatar->position().x, seat.x, 1e-3f);
    EXPECT_NEAR(avatar->position().z, seat.z, 1e-3f);
    EXPECT_FALSE(runningFigure->activeSelf());
    EXPECT_TRUE(boat->playerAnimator->gameObject()->activeSelf());
    EXPECT_TRUE(boat->boatPS->isPlaying());
    EXPECT_TRUE(Find(root, "Shore/Boat/Model/Wake1")->activeSelf());
    Seconds(1.9); // 3.25 s
    EXPECT_FALSE(game->loading->IsShown());
    Seconds(0.1); // 3.35 s
    EXPECT_TRUE(game->loading->IsShown());
    // The cover goes up before the level changes: at 3.35 s the counter still says 3 and no
    // progress has been reported.
    EXPECT_EQ(Storage::LevelTotal.Value(), 3);
    EXPECT_EQ(CountRequests("progression complete world1 stage1 3"), 0u);
    Seconds(0.3); // 3.65 s
    // The report carries 3, the level just finished, while the counter already stands at 4.
    // Reporting after raising the counter would send the wrong number.
    EXPECT_EQ(CountRequests("progression complete world1 stage1 3"), 1u);
    EXPECT_EQ(Storage::LevelTotal.Value(), 4);
}

TEST_F(EndShowTest, TheShowHaltsWhileGameTimeStands) {
    PayTheBoat(3);
    Time::SetTimeScale(0);
    // Five seconds is longer than the whole show, so a single step timed in real time would show
    // up here as an early change of level.
    Seconds(5);
    EXPECT_EQ(Storage::LevelTotal.Value(), 3);
    Time::SetTimeScale(1);
    // The full 3.6 s are still needed once game time runs again; the halted seconds count for
    // nothing.
    Seconds(3.7);
    EXPECT_EQ(Storage::LevelTotal.Value(), 4);
}

TEST_F(EndShowTest, SomeLevelsLoseTheExtraTreesAndWorkersEarnedWithVideos) {
    for (int L = 0; L <= 13; ++L) {
        // Set again on each pass, because a level that takes the extras away leaves zeros for the
        // next one.
        Storage::ExtraTrees.SetValue(2);
        Storage::ExtraLumbermans.SetValue(1);
        PayTheBoat(L);
        // The second world repeats 2 and 4 as 10 and 12, and level 7 loses the extras as well.
        const bool lost = L == 2 || L == 4 || L == 7 || L == 10 || L == 12;
        // Checked with no time passed, so the extras go on payment and not when the next level
        // loads.
        EXPECT_EQ(Storage::ExtraTrees.Value(), lost ? 0 : 2) << "level " << L;
        EXPECT_EQ(Storage::ExtraLumbermans.Value(), lost ? 0 : 1) << "level " << L;
        ClearWorld();
    }
}

// A level with a brickworks and a lumber mill of three workers (two shown).
class LevelWorksTest : public BuildingsTest {
protected:
    Level* LoadWorks(int levelCounter) {
        // The counter is set before the fixture loads because the factories and workers are
        // numbered during the build. A test calls MakeGameManager first, with the same level.
        Storage::LevelTotal.SetValue(levelCounter);
        root = LoadFixture("works_level");
        return root->GetComponent<Level>();
    }
    // Looked up on every call, so after a reload it finds the new copy and not the destroyed one.
    Orvane::Factory* Brickworks() const { return FindComponent<Orvane::Factory>(root, "Brickworks"); }
    Orvane::Lumberman* Worker(const std::string& path) const {
        return FindComponent<Orvane::Lumberman>(root, "Mill/" + path);
    }
    GameObject* root = nullptr;
};

TEST_F(LevelWorksTest, NumbersItsFactoriesAndWorkersAndWipesTheirRecords) {
    MakeGameManager(/*running=*/true, 11);
    MakePool();
    Level* level = LoadWorks(11);
    ASSERT_EQ(level->allFactories.size(), 2u);
    // Level 11 counts from 11 % 8 = 3. Factories and workers are numbered apart, so "factory_3"
    // and "lumberman_3" exist side by side.
    EXPECT_EQ(level->allFactories[0]->SaveKey(), "factory_3");
    EXPECT_EQ(level->allFactories[1]->SaveKey(), "factory_4");
    ASSERT_EQ(level->allLumbermen.size(), 3u) << "the hidden worker too";
    EXPECT_EQ(Worker("MillB/W2")->SaveKey(), "lumberman_5");
    // As with the sites, the counters give the numbers handed out, 2 and 3, without the level's
    // offset.
    EXPECT_EQ(level->FactoryIndex(), 2);
    EXPECT_EQ(level->LumbermanIndex(), 3);
    Frames(2); // everyone shown saves on his first frame
    for (const char* key : {"factory_3", "factory_4", "lumberman_3", "lumberman_4"})
        ASSERT_TRUE(storage::SaveFile::Instance().KeyExists(key)) << key;
    // The hidden worker has not saved anything, so his record is written by hand to show that the
    // wipe covers him too.
    storage::SaveFile::Instance().Save("lumberman_5", "{}");
    // One below the level's first factory number, so it has to survive the wipe.
    storage::SaveFile::Instance().Save("factory_2", "{}");
    level->ClearSaves();
    for (const char* key : {"factory_3", "factory_4", "lumberman_3", "lumberman_4", "lumberman_5"})
        EXPECT_FALSE(storage::SaveFile::Instance().KeyExists(key)) << key;
    EXPECT_TRUE(storage::SaveFile::Instance().KeyExists("factory_2")) << "not one of this level's";
}

TEST_F(LevelWorksTest, ARelaunchMidLevelRestoresInputCountersOutputStacksAndWorkersEnergy) {
    MakeGameManager(/*running=*/true, 4);
    MakePool();
    Level* level = LoadWorks(4);
    level->Initialize();
    Orvane::Factory* works = Brickworks();
    // In 12 s at most about 20 of the 40 units are used, which leaves both input and finished
    // output in the record.
    works->CurrentDeliveryAmount = 40; // one unit every 0.6 s at level 4
    // From a full 150 this leaves one unit, so the worker runs out during the wait and is saved as
    // exhausted.
    Worker("MillA/W1")->AddEnergy(-149);
    Seconds(12);
    // What the save file holds is what a kill leaves.
    const json factory = json::parse(SavedRecord(works->SaveKey()));
    const json tired = json::parse(SavedRecord(Worker("MillA/W1")->SaveKey()));
    const json rested = json::parse(SavedRecord(Worker("MillA/W0")->SaveKey()));
    // These checks guard the test itself: if the saved values were zero or full, the comparisons
    // after the reload would pass without any restoring.
    ASSERT_GT(factory["deliveryAmount"].get<int>(), 0);
    ASSERT_GT(factory["productionAmount"].get<int>(), 0);
    ASSERT_TRUE(tired["exhausted"].get<bool>());
    ASSERT_LT(rested["energy"].get<int>(), 150) << "he has been swinging";

    // The level alone is destroyed, and frames run before the new copy is built. The manager and
    // the pool stay.
    Engine::Destroy(root);
    Frames();
    level = LoadWorks(4);
    EXPECT_EQ(Brickworks()->CurrentDeliveryAmount, 0) << "a fresh build starts empty";
    level->Initialize();
    EXPECT_EQ(Brickworks()->CurrentDeliveryAmount, factory["deliveryAmount"].get<int>());
    EXPECT_EQ(Brickworks()->productionStack->PickableCount(), factory["productionAmount"].get<int>());
    EXPECT_EQ(Worker("MillA/W1")->Energy(), 0);
    EXPECT_TRUE(Worker("MillA/W1")->IsExhausted());
    // The second worker shows that a partly used amount comes back as well, and that being
    // exhausted is restored per worker.
    EXPECT_EQ(Worker("MillA/W0")->Energy(), rested["energy"].get<int>());
    EXPECT_FALSE(Worker("MillA/W0")->IsExhausted());
    Seconds(4.1);
    EXPECT_EQ(Worker("MillA/W1")->Energy(), 0) << "restored exhausted, he waits for corn";
}

// A production piece that waits hidden for its site is checked when the level is built: a field
// that names nothing fails the load with the file, the object's path and the field, before any
// player pays the site that would show it.
TEST_F(LevelWorksTest, AHiddenPieceWithoutWhatItNeedsFailsTheLevelsLoad) {
    struct Case {
        // Receives a freshly parsed copy of the fixture and changes it in place before the build.
        const char* what;
        // Adds the hidden piece, or hides and breaks one of the fixture's.
        std::function<void(json& level)> edit;
        const char* object;
        const char* field;
    };
    // A mover with no points and no stack. It is inactive, so the failure cannot come from running
    // it.
    const json carrier = {
        {"name", "Carrier"},
        {"active", false},
        {"components", json::array({{{"type", "ResourceMover"}, {"waypoints", json::array()}}})}};
    const Case cases[] = {
        {"a factory without its stack",
         [](json& l) {
             // The first child is the Brickworks, which the expected object path confirms. It is
             // hidden first, then its stack reference is emptied.
             json& works = l["children"][0];
             works["active"] = false;
             works["components"][0]["productionStack"] = nullptr;
         },
         "Level/Brickworks", "Factory.productionStack"},
        {"a carrier without its load", [&carrier](json& l) { l["children"].push_back(carrier); },
         "Level/Carrier", "ResourceMover.stack"},
        {"a stack-fed corn zone without its stack",
         [](json& l) {
             // With IsPlayer set to false the feeder draws from a stack, so a missing
             // nonPlayerStack is an error.
             l["children"].push_back(
                 {{"name", "Feeder"},
                  {"active", false},
                  {"components", json::array({{{"type", "LumbermanFeeder"}, {"IsPlayer", false}}})}});
         },
         "Level/Feeder", "LumbermanFeeder.nonPlayerStack"},
        {"a pad with no factory above it",
         [](json& l) {
             // The pad is placed directly under the level, so a search up its parents meets no
             // factory.
             l["children"].push_back(
                 {{"name", "Pad"},
                  {"active", false},
                  {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                              {{"type", "FactoryExchangeTrigger"}}})}});
         },
         "Level/Pad", "FactoryExchangeTrigger.factory"},
        {"an extra worker who feeds no factory",
         [](json& l) {
             l["children"].push_back({{"name", "Extra"},
                                      {"active", false},
                                      {"components", json::array({{{"type", "ExtraLumberman"}}})}});
         },
         "Level/Extra", "ExtraLumberman.factory"},
        {"a corn plant outside any field",
         [](json& l) {
             // It has its collider, so the missing field is the one thing left to complain about.
             l["children"].push_back(
                 {{"name", "Plant"},
                  {"active", false},
                  {"components",
                   json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "Corn"}}})}});
         },
         "Level/Plant", "Corn.cornfield"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeGameManager(/*running=*/true, 4);
        Storage::LevelTotal.SetValue(4);
        // The fixture is read again for each case, so that one case's damage does not carry over
        // to the next.
        json level =
            json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/works_level.json"));
        c.edit(level);
        try {
            Build(level, "works_level.json");
            // Reached only when Build returns without throwing.
            ADD_FAILURE() << "the load should fail";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            // The object's path and the field are checked separately, so the wording around them
            // may change.
            EXPECT_NE(what.find(std::string("object \"") + c.object + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("field \"") + c.field + "\""), std::string::npos) << what;
        }
        // Clears what the case set up, including anything a broken load left behind, before the
        // next manager is made.
        ClearWorld();
    }
}

} // namespace
} // namespace buildingstest
