// The lab: which experiments stand built when a level is made and which one is offered, buying one
// (the camera, the reveal, the next offer of the same level), the end of the list, the offer with
// a show, the lab tutorial cards, a relaunch within a level, and the data it cannot load without.
#include "BuildingsTestSupport.h"

#include <fstream>
#include <functional>

#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/UnlockableCanvas.h"

namespace buildingstest {
namespace {

using Orvane::Lab;

// Holds a running game, a camera and one lab at a time. MakeLab and EndLab work as a pair: the
// camera, the game and the save file live on between them, which is what lets a test play a
// relaunch.
class LabTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        game = MakeGameManager(/*running=*/true);
        camera = Build({{"name", "Camera"}, {"components", json::array({{{"type", "CameraFollow"}}})}})
                     ->GetComponent<Orvane::CameraFollow>();
    }

    // Builds the fixture's lab on `level` with its experiments meant for `levels`, shows it as the
    // level does and runs the frame of its start hook.
    Lab* MakeLab(int level, const std::vector<int>& levels) {
        // A level already loaded is not loaded again, so a second MakeLab on the same level acts
        // as a relaunch within it.
        if (game->CurrentLevelNumber() != level) LoadLevelNumber(*game, level);
        Storage::LevelTotal.SetValue(level);
        root = LoadFixture("lab");
        Lab* lab = FindComponent<Lab>(root, "Lab");
        // The levels have to be in place before the lab is switched on and runs its first frame,
        // because that is when it decides what stands and what is offered. `levels` may not be
        // longer than the fixture's list of experiments, as the index is not checked.
        for (size_t i = 0; i < levels.size(); ++i)
            lab->labResources[i].unlockAtLevel = levels[i];
        lab->gameObject()->SetActive(true);
        Frames();
        return lab;
    }
    // Ends the lab's objects, as a relaunch does; the save file stays.
    void EndLab() {
        // The frame lets the destruction take effect. With root cleared, the lookups below may not
        // be used until the next MakeLab.
        Engine::Destroy(root);
        Frames();
        root = nullptr;
    }
    // Looked up through root on each call and not kept, so after a relaunch the helpers reach the
    // new site and not the destroyed one.
    Unlockable* Site() { return FindComponent<Unlockable>(root, "Lab/Site"); }
    GameObject* Object(const char* name) { return Find(root, std::string("Objects/") + name); }
    GameObject* Sign() { return Find(root, "Lab/Sign"); }
    GameObject* Panel() { return Site()->canvas->gameObject(); }
    GameObject* Pad() { return Site()->exchangeTrigger->gameObject(); }
    bool Shown(const char* name) { return Object(name)->activeSelf(); }
    // Pays what is still open on each line, so a line of 10 with 6 paid gets 4. The last delivery
    // completes the price and starts the lab's purchase within this call.
    void PayAll() {
        for (size_t i = 0; i < Site()->requiredResources.size(); ++i) {
            // A copy, because Deliver changes the amounts in the site's own list.
            const Unlockable::Resource line = Site()->requiredResources[i];
            Site()->Deliver(line.type, line.requiredAmount - line.collectedAmount);
        }
    }
    // The full prices line by line, whatever has been paid on them.
    std::vector<int> Prices() {
        std::vector<int> out;
        for (const auto& line : Site()->requiredResources)
            out.push_back(line.requiredAmount);
        return out;
    }

    // The fixture root alone is replaced by MakeLab and EndLab; the game and the camera stay for
    // the whole test.
    GMgr* game = nullptr;
    Orvane::CameraFollow* camera = nullptr;
    GameObject* root = nullptr;
};

TEST_F(LabTest, TheEarlierLevelsExperimentsStandAndTheNextOneIsOffered) {
    struct Case {
        int level;
        std::vector<int> levels;
        std::vector<bool> standing; // A, B, C, D
        int offered;                // index of the experiment on offer; -1: none is left
        std::vector<int> prices;    // the site's price lines
    };
    // An experiment stands when its level lies below the present one, so at level 1 those for
    // level 1 are still to be bought. The start then offers the first that does not stand, even if
    // it is meant for later: at level 4 that is D, although its level is 8.
    const Case cases[] = {
        {1, {1, 2, 3, 8}, {false, false, false, false}, 0, {10}},
        {1, {1, 1, 2, 3}, {false, false, false, false}, 0, {10}},
        {4, {1, 2, 3, 8}, {true, true, true, false}, 3, {40}},
        // Past every experiment: the list is done and the sign to the boat stands.
        {9, {1, 2, 3, 8}, {true, true, true, true}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Lab* lab = MakeLab(c.level, c.levels);
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown(names[i]), c.standing[static_cast<size_t>(i)]) << names[i];
        EXPECT_EQ(Prices(), c.prices);
        if (c.offered >= 0) {
            EXPECT_EQ(lab->currentUnlockableIndex, c.offered);
            EXPECT_EQ(Site()->unlockedWrapper.Get(), Object(names[c.offered]));
            EXPECT_EQ(lab->currentLabResource.gobToUnlock.Get(), Object(names[c.offered]));
            EXPECT_TRUE(Panel()->activeInHierarchy());
            EXPECT_TRUE(Pad()->activeSelf());
            EXPECT_FALSE(Sign()->activeSelf());
        } else {
            EXPECT_TRUE(Sign()->activeSelf());
            EXPECT_EQ(Site()->unlockedWrapper.Get(), Find(root, "Lab/Site/Unlocked"))
                << "the site is left as it was";
        }
        // The old lab has to be gone before the save is replaced by an empty one, or it could
        // still write its record into the next case.
        EndLab();
        storage::SaveFile::Instance().OpenInMemory();
    }
}

// Follows the purchase against the clock, counted from the payment: the camera at 0.2 s, the
// object between 1.35 and 1.45 s, the decision about a next offer at 3.6 s. Most waits stop just
// before or just after one of these.
TEST_F(LabTest, BuyingTheOnlyExperimentOfLevelOneShowsItsObjectAndLeavesTheSignUp) {
    Lab* lab = MakeLab(1, {1, 2, 3, 8});
    PayAll();
    EXPECT_TRUE(Sign()->activeSelf());
    EXPECT_FALSE(Panel()->activeSelf());
    // Paid in full is not yet unlocked: the site waits for the lab, which unlocks it when the
    // object appears.
    EXPECT_FALSE(Site()->Unlocked()) << "the lab unlocks its site itself";
    Seconds(0.15);
    EXPECT_FALSE(camera->MovingToUnlocked());
    Seconds(0.1);
    EXPECT_TRUE(camera->MovingToUnlocked()) << "the camera flies to the object at 0.2 s";
    Seconds(1.1); // 1.35 s
    EXPECT_FALSE(Shown("A"));
    Seconds(0.1); // 1.45 s
    EXPECT_TRUE(Shown("A"));
    EXPECT_TRUE(Site()->Unlocked());
    EXPECT_FALSE(Pad()->activeSelf());
    Seconds(1.0);
    EXPECT_NEAR(Object("A")->transform()->localScale().x, 1.0f, 1e-4f) << "the object pops in";
    Seconds(1.5); // past 3.6 s
    // After a purchase the next experiment is offered only if it is due on this level, unlike at
    // the start of a level. B is for level 2, so the index stays on A.
    EXPECT_EQ(lab->currentUnlockableIndex, 0) << "the next one is for level 2";
    EXPECT_TRUE(Sign()->activeSelf());
    EXPECT_FALSE(Pad()->activeSelf());
    EXPECT_FALSE(Shown("B"));
    // The amounts paid at the site show up in the lab's own list too, where they remain after the
    // purchase.
    EXPECT_EQ(lab->labResources[0].requiredResources[0].collectedAmount, 10)
        << "the experiment keeps what was paid";
}

TEST_F(LabTest, ASecondExperimentOfTheSameLevelIsOfferedOnTheSameSite) {
    Lab* lab = MakeLab(1, {1, 1, 2, 3});
    PayAll();
    // Just before the switch at 3.6 s everything still belongs to A; the 0.1 s below steps over
    // it.
    Seconds(3.55);
    EXPECT_EQ(lab->currentUnlockableIndex, 0);
    EXPECT_TRUE(Sign()->activeSelf());
    Seconds(0.1); // 3.65 s
    EXPECT_EQ(lab->currentUnlockableIndex, 1);
    EXPECT_EQ(Prices(), (std::vector<int>{20, 5}));
    // A had one price line and B has two. A count of two means A's entry was removed and not
    // merely added to.
    EXPECT_EQ(Site()->canvas->gameObject()->GetComponentsInChildren<Orvane::UnlockableCanvasEntry>().size(),
              2u)
        << "the price panel is rebuilt for the new lines";
    EXPECT_TRUE(Panel()->activeInHierarchy());
    EXPECT_TRUE(Pad()->activeSelf());
    EXPECT_FALSE(Sign()->activeSelf());
    EXPECT_TRUE(Shown("A")) << "the first purchase stands";
    EXPECT_FALSE(Shown("B"));
    EXPECT_FALSE(Site()->Unlocked()) << "the site is locked again for the new price";
    // The test has not called Save, so this record was written by the switch itself. A crash right
    // after it would otherwise bring back A's finished price for B.
    const json record = json::parse(*storage::SaveFile::Instance().Load(Site()->SaveKey()));
    EXPECT_EQ(record["LabIndex"], 1) << "the record moves on with the site at once";
    EXPECT_EQ(record["IsUnlocked"], false);
    EXPECT_EQ(record["requiredResources"][0]["collectedAmount"], 0);

    PayAll();
    // The lab has armed the same site twice by now. A second listener would run the purchase twice
    // for one payment.
    EXPECT_EQ(Site()->OnResourcesCompletedEvent.ListenerCount(), 1u) << "the lab listens once";
    Seconds(1.5);
    EXPECT_TRUE(Shown("B"));
    // Adds up to 3.7 s after the second payment, past the point where a third experiment would
    // have been armed.
    Seconds(2.2);
    EXPECT_EQ(lab->currentUnlockableIndex, 1) << "the third is for level 2";
    EXPECT_TRUE(Sign()->activeSelf());
}

TEST_F(LabTest, AnObjectThatAlreadyStandsIsNotOfferedAgain) {
    Lab* lab = MakeLab(1, {1, 1, 2, 3});
    // B is due by its level, so the object that is switched on below is the one thing that holds
    // the offer back.
    EXPECT_TRUE(lab->IsNextExperimentAvailableOnThisLevel());
    Object("B")->SetActive(true);
    EXPECT_TRUE(lab->IsNextExperimentObjectAlreadyUnlocked());
    PayAll();
    // Past the 3.6 s at which B would be offered; the sign stays up instead.
    Seconds(3.7);
    EXPECT_EQ(lab->currentUnlockableIndex, 0);
    EXPECT_TRUE(Sign()->activeSelf());
}

TEST_F(LabTest, PastTheEndOfTheListOnlyTheSignComesUp) {
    Lab* lab = MakeLab(4, {1, 2, 3, 8});
    Site()->Deliver(PickableType::STONE, 15);
    // Called directly while the last experiment is on offer, so there is no next one. The site
    // must come through untouched, with 15 of 40 still paid.
    lab->InitializeNextUnlockable();
    EXPECT_TRUE(Sign()->activeSelf());
    EXPECT_EQ(Prices(), (std::vector<int>{40}));
    EXPECT_EQ(Site()->requiredResources[0].collectedAmount, 15) << "the site keeps its price and progress";
    EXPECT_EQ(Site()->unlockedWrapper.Get(), Object("D"));
    EXPECT_TRUE(Pad()->activeSelf());
    EXPECT_TRUE(Panel()->activeInHierarchy());
    // With the index on the last entry, both questions answer no instead of looking beyond the
    // list.
    EXPECT_FALSE(lab->IsNextExperimentAvailableOnThisLevel());
    EXPECT_FALSE(lab->IsNextExperimentObjectAlreadyUnlocked());
}

// Timed from the call: the new price is armed at once but stays hidden, the camera leaves at about
// 1 s, and the panel pops in at about 1.7 s, when the camera is on its way.
TEST_F(LabTest, TheOfferWithAShowArmsAtOnceFliesToTheLabAndPopsThePriceIn) {
    Lab* lab = MakeLab(1, {1, 2, 3, 8});
    // Taken before the show, which shrinks the panel and has to bring it back to exactly this
    // scale.
    const Vector3 scale = Panel()->transform()->localScale();
    // Offers B although it is meant for level 2 and the level is 1: this call does not ask whether
    // the next experiment is due.
    lab->UnlockNewLabExperiment();
    Frames();
    EXPECT_EQ(lab->currentUnlockableIndex, 1);
    EXPECT_EQ(Prices(), (std::vector<int>{20, 5}));
    EXPECT_FALSE(Panel()->activeSelf());
    Seconds(0.9);
    EXPECT_FALSE(camera->MovingToUnlocked());
    Seconds(0.15); // 1.05 s
    EXPECT_TRUE(camera->MovingToUnlocked());
    Seconds(0.6); // 1.65 s
    EXPECT_FALSE(Panel()->activeSelf());
    Seconds(0.1); // 1.75 s
    EXPECT_TRUE(Panel()->activeSelf());
    // Caught in the middle of the pop, so the panel is on but has not reached its size.
    EXPECT_LT(Panel()->transform()->localScale().x, scale.x);
    Seconds(1.0);
    EXPECT_NEAR(Panel()->transform()->localScale().x, scale.x, 1e-5f) << "back to its own scale";
}

TEST_F(LabTest, OnLevelOneTheFirstLabCardGivesWayToTheSecondWithOneReport) {
    MakeLab(1, {1, 1, 2, 3});
    // The chain is put on its first card by hand, since a purchase moves it on from the card that
    // is showing.
    game->tutorialCanvasLab1->SetActive(true);
    PayAll();
    EXPECT_FALSE(game->tutorialCanvasLab1->activeSelf());
    EXPECT_TRUE(game->tutorialCanvasLab2->activeSelf());
    EXPECT_FALSE(game->tutorialCanvasLab3->activeSelf()) << "one card on per purchase";
    // The card is on at once but starts at scale zero and grows, reaching full size within 0.65 s.
    EXPECT_FLOAT_EQ(game->tutorialCanvasLab2->transform()->localScale().x, 0.0f);
    Seconds(0.65);
    EXPECT_NEAR(game->tutorialCanvasLab2->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(CountRequests("tutorial drop_wood_coal_factory"), 1u);
    // The second experiment of the level moves the chain on to its last card.
    Seconds(3.1);
    PayAll();
    EXPECT_TRUE(game->tutorialCanvasLab3->activeSelf());
    // The first report must not go out again when the chain moves on; the count is over the whole
    // test.
    EXPECT_EQ(CountRequests("tutorial drop_wood_coal_factory"), 1u);
    EXPECT_EQ(CountRequests("tutorial build_boat_2"), 1u);
}

TEST_F(LabTest, ARelaunchBeforeAnyPurchaseRestoresWhatWasPaid) {
    MakeLab(1, {1, 1, 2, 3});
    Site()->Deliver(PickableType::WOOD, 6);
    // Deliver alone is not relied on to write the record, so it is saved before the lab goes.
    Site()->Save();
    EndLab();
    MakeLab(1, {1, 1, 2, 3});
    EXPECT_EQ(Site()->requiredResources[0].collectedAmount, 6);
    EXPECT_FALSE(Site()->Unlocked());
    EXPECT_FALSE(Shown("A"));
    EXPECT_TRUE(Pad()->activeSelf());
}

TEST_F(LabTest, ARelaunchWithinTheLevelKeepsThePurchasesAndWhatWasPaidOnTheOneOffered) {
    // Level 1 sells A (10 wood) and then B (20 wood, 5 bricks). Each case plays up to a crash and
    // gives the site's record as it stood at that moment; the lab is then built again over it.
    struct Case {
        const char* what;
        std::function<std::string()> play;
        bool aAtOnce; // A stands from the relaunch's first frame
        bool bStands;
        bool shownAgain; // the completion of the one the record names runs again, camera included
        int offered;     // the experiment armed on the site once things settle
        bool payable;    // the pad is on and the price panel up
        int woodPaid;    // on the first line of the site's price
    };
    const auto record = [this] { return *storage::SaveFile::Instance().Load(Site()->SaveKey()); };
    // At 3.7 s the switch to B at 3.6 s is done, so whatever is delivered next counts towards B.
    const auto buyFirst = [this] {
        PayAll();
        Seconds(3.7);
    };
    const Case cases[] = {
        {"bought A, paid 12 wood on B",
         [&] {
             buyFirst();
             Site()->Deliver(PickableType::WOOD, 12);
             Site()->Save();
             return record();
         },
         true, false, false, 1, true, 12},
        {"bought both",
         [&] {
             buyFirst();
             PayAll();
             Seconds(3.7);
             return record();
         },
         true, true, true, 1, false, 20},
        {"A unlocked, the crash before B was armed",
         [&] {
             PayAll();
             Seconds(2.0);
             return record();
         },
         true, false, true, 1, true, 0},
        {"paid A in full, the crash before the lab unlocked it",
         [&] {
             PayAll();
             Site()->Save(); // as the pad's last payment does
             Seconds(0.5);
             return record();
         },
         false, false, true, 1, true, 0},
        {"paid 6 wood on A, the record of an older build",
         [] {
             // This record has no LabIndex. A is the experiment due, so the 6 wood count towards A
             // and nothing is shown again.
             return std::string(R"({"IsUnlocked":false,"requiredResources":[
                 {"type":1,"requiredAmount":10,"collectedAmount":6,"uiEntry":{"instanceID":0},"AllCollected":false}],
                 "AllCollected":false,"GameobjectActive":true})");
         },
         false, false, false, 0, true, 6},
        {"bought A, the record of an older build (it cannot tell A from B)",
         [] {
             // Here the site is unlocked but no LabIndex says for what. It is taken for A, the
             // first one due: A stands at once, its completion runs again, and B is then offered
             // with nothing paid.
             return std::string(R"({"IsUnlocked":true,"requiredResources":[
                 {"type":1,"requiredAmount":10,"collectedAmount":10,"uiEntry":{"instanceID":0},"AllCollected":true}],
                 "AllCollected":false,"GameobjectActive":true})");
         },
         true, false, true, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        MakeLab(1, {1, 1, 2, 3});
        const std::string atCrash = c.play();
        // The old run goes on after the moment of the crash and may save newer records, so
        // `atCrash` was taken first and is written back only after the old lab is gone.
        Seconds(6.0); // whatever was under way ends with the old run
        EndLab();
        // The key is written out because Site() cannot be used while there is no lab.
        storage::SaveFile::Instance().Save("unlockable_0", atCrash);

        Lab* lab = MakeLab(1, {1, 1, 2, 3});
        EXPECT_EQ(Shown("A"), c.aAtOnce) << "a bought experiment stands from the first frame";
        EXPECT_EQ(Shown("B"), c.bStands);
        // A completion that runs again sends the camera off at 0.2 s, so at 0.25 s it shows
        // whether one has started.
        Seconds(0.25);
        EXPECT_EQ(camera->MovingToUnlocked(), c.shownAgain);
        // Long enough for a repeated completion to finish and to arm the next experiment at 3.6 s.
        Seconds(6.0);
        // B can be on offer only once A is bought, so A must stand in just the cases that settle
        // on index 1.
        EXPECT_EQ(Shown("A"), c.offered == 1);
        EXPECT_EQ(Shown("B"), c.bStands);
        EXPECT_EQ(lab->currentUnlockableIndex, c.offered);
        // The site and the lab each hold the index, and the site's is the one that gets saved, so
        // the two have to agree.
        EXPECT_EQ(Site()->LabIndex(), c.offered);
        EXPECT_EQ(Pad()->activeSelf(), c.payable);
        EXPECT_EQ(Panel()->activeSelf(), c.payable);
        // The sign and the pad exclude each other: with something to pay the site is locked and
        // the sign down, and with nothing left it is the other way round.
        EXPECT_EQ(Sign()->activeSelf(), !c.payable);
        EXPECT_EQ(Site()->Unlocked(), !c.payable);
        if (c.offered == 1) {
            EXPECT_EQ(Prices(), (std::vector<int>{20, 5}));
        }
        EXPECT_EQ(Site()->requiredResources[0].collectedAmount, c.woodPaid);
        if (!c.payable) {
            EXPECT_FALSE(Site()->HasCapacity(PickableType::WOOD, 1)) << "nothing to pay again";
        }
        // Records without a LabIndex are accepted silently; the load error is kept for an index
        // that is there but cannot be used.
        EXPECT_EQ(log.Count("load error"), 0u);
        EndLab();
        storage::SaveFile::Instance().OpenInMemory();
    }
}

TEST_F(LabTest, ARecordNamingNoExperimentDueIsLoggedOnceAndReadAsAnOlderBuildsRecord) {
    // The record holds 6 wood for the first line; A is due at level 1 and D at level 4.
    struct Case {
        int level;
        const char* labIndex;
        int offered;
    };
    // The list has indexes 0 to 3, so 4 is one too far. The others are too large for an int,
    // negative, not whole, or not a number at all.
    const Case cases[] = {
        {1, "4", 0},
        {1, "99999999999", 0},
        {1, "-1", 0},
        {1, "1.5", 0},
        {1, "\"one\"", 0},
        {1, "null", 0},
        // An experiment that stands built since earlier levels is not due.
        {4, "1", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LabIndex ") + c.labIndex);
        // Loaded before the record is saved, so MakeLab finds the level already set and does not
        // load it again over the record.
        if (game->CurrentLevelNumber() != c.level) LoadLevelNumber(*game, c.level);
        // `labIndex` goes in as raw JSON text, which is how one table can hold numbers, a quoted
        // string and null.
        storage::SaveFile::Instance().Save("unlockable_0",
                                           std::string(R"({"IsUnlocked":false,"requiredResources":[
            {"type":1,"requiredAmount":10,"collectedAmount":6,"uiEntry":{"instanceID":0},"AllCollected":false}],
            "AllCollected":false,"GameobjectActive":true,"LabIndex":)") +
                                               c.labIndex + "}");
        LogCapture log;
        Lab* lab = MakeLab(c.level, {1, 2, 3, 8});
        EXPECT_EQ(log.Count("Unlockable load error, skipping: "), 1u);
        EXPECT_EQ(lab->currentUnlockableIndex, c.offered);
        // Only the index is dropped; the wood already paid is kept and counts towards the
        // experiment that is due.
        EXPECT_EQ(Site()->requiredResources[0].collectedAmount, 6);
        EXPECT_TRUE(Pad()->activeSelf());
        const json saved = json::parse(*storage::SaveFile::Instance().Load("unlockable_0"));
        EXPECT_EQ(saved["LabIndex"], c.offered) << "the next save writes a valid one";
        EndLab();
        storage::SaveFile::Instance().OpenInMemory();
    }
}

TEST_F(LabTest, ALabWithoutItsSiteSignOrAnExperimentsObjectFailsTheLevelsLoad) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* field;
    };
    const Case cases[] = {
        {"no site", [](json& lab) { lab["components"][0].erase("unlockable"); }, "Lab.unlockable"},
        {"no sign", [](json& lab) { lab["components"][0].erase("goToBoatCanvas"); }, "Lab.goToBoatCanvas"},
        {"an experiment without its object",
         [](json& lab) { lab["components"][0]["labResources"][2].erase("gobToUnlock"); },
         "Lab.labResources[2].gobToUnlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each case, so the edits do not add up.
        json level = json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/lab.json"));
        // Gives the root a Level component, so that the lab is loaded as part of a level and the
        // error has a level to name.
        level["components"] = json::array({{{"type", "Level"}}});
        // The edits reach the lab by position, so the Lab object has to stay the fixture's first
        // child and its Lab component the first in its list.
        c.edit(level["children"][0]);
        try {
            Build(level, "lab.json");
            ADD_FAILURE() << "the load should fail";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("LabLevel"), std::string::npos) << what;
            EXPECT_NE(what.find("object \"LabLevel/Lab\""), std::string::npos) << what;
            // The field is given with its full path and an index counted from zero, so
            // labResources[2] is the third experiment.
            EXPECT_NE(what.find(std::string("field \"") + c.field + "\""), std::string::npos) << what;
        }
        ClearWorld();
    }
}

} // namespace
} // namespace buildingstest
