// The build site: delivering, completing and unlocking, the completion's sound, haptic and
// tutorial cards, revealing and locking again, and its record in the save file.
#include "BuildingsTestSupport.h"

#include "gameplay/buildings/UnlockableCanvas.h"

namespace buildingstest {
namespace {

// The game manager is made first and set running, because a site writes no save record while the
// game is not running. The chain holds two sites: Site, which starts active and locked, and Next,
// which stays inactive until Site's completion event reveals it.
class UnlockableTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        game = MakeGameManager(/*running=*/true);
        chain = LoadFixture("chain");
        site = FindComponent<Unlockable>(chain, "Site");
        next = FindComponent<Unlockable>(chain, "Next");
    }
    GameObject* Locked() { return Find(chain, "Site/Locked"); }
    GameObject* Building() { return Find(chain, "Site/Unlocked"); }
    GameObject* Pad() { return Find(chain, "Site/Pad"); }
    // Pays each line its full price in turn, so the last delivery completes the site. The loop
    // walks the site's own vector while Deliver raises events, so a listener must not add or
    // remove price lines during it.
    void PayAll(Unlockable* s) {
        for (auto& line : s->requiredResources)
            s->Deliver(line.type, line.requiredAmount);
    }

    GMgr* game = nullptr;
    GameObject* chain = nullptr;
    Unlockable* site = nullptr;
    Unlockable* next = nullptr;
};

TEST_F(UnlockableTest, StartsLockedWithItsDressingAndWithoutItsBuilding) {
    EXPECT_FALSE(site->Unlocked());
    EXPECT_TRUE(Locked()->activeSelf());
    EXPECT_FALSE(Building()->activeSelf());
    EXPECT_TRUE(Pad()->activeSelf());
    EXPECT_FALSE(next->awoken()) << "an inactive site sleeps until revealed";
}

TEST_F(UnlockableTest, CapacityQueriesReadTheFirstLineOfAKind) {
    // With 5 of 20 collected on the first wood line, the remaining capacity is 15 and the maximum
    // 20, and the second line of 99 is ignored by both queries. HasCapacity instead looks for one
    // line with enough room: 99 fits the second line, but 100 fits neither, although the two
    // together still lack 114.
    site->requiredResources.push_back({PickableType::WOOD, 99, 0, nullptr, false});
    site->requiredResources[0].collectedAmount = 5;
    EXPECT_EQ(site->GetRemainingCapacity(PickableType::WOOD), 15);
    EXPECT_EQ(site->GetMaxCap(PickableType::WOOD), 20);
    EXPECT_EQ(site->GetRemainingCapacity(PickableType::CORN), 0);
    EXPECT_EQ(site->GetMaxCap(PickableType::CORN), 0);
    EXPECT_TRUE(site->HasCapacity(PickableType::WOOD, 15));
    EXPECT_TRUE(site->HasCapacity(PickableType::WOOD, 99)) << "the second wood line can take it";
    EXPECT_FALSE(site->HasCapacity(PickableType::WOOD, 100));
    EXPECT_FALSE(site->HasCapacity(PickableType::CORN, 1));
}

TEST_F(UnlockableTest, DeliveringCreditsOneOpenLineCappedAtItsPrice) {
    // The two deliveries offer 30 wood against a price of 20. The first leaves the line open at
    // 15, and the second adds only the missing 5 and closes it.
    site->Deliver(PickableType::WOOD, 15);
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 15);
    EXPECT_FALSE(site->requiredResources[0].AllCollected);
    site->Deliver(PickableType::WOOD, 15);
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 20);
    EXPECT_TRUE(site->requiredResources[0].AllCollected);
    site->Deliver(PickableType::CORN, 5); // no such line
    EXPECT_EQ(site->requiredResources[1].collectedAmount, 0);
    EXPECT_FALSE(site->Unlocked()) << "the brick line is still open";
}

TEST_F(UnlockableTest, CompletingUnlocksRaisesTheEventAndPlaysTheBuildingSoundAndHaptic) {
    int raised = 0;
    // PayAll makes two deliveries, one for each line, yet the count must end at 1, since closing
    // the first line alone does not complete the site.
    site->OnResourcesCompletedEvent.AddListener([&] { ++raised; });
    PayAll(site);
    EXPECT_TRUE(site->Unlocked());
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(Pad()->activeSelf());
    EXPECT_TRUE(next->gameObject()->activeSelf()) << "the authored listener revealed the next site";
    // The whole list is compared, so the sound has to come before the haptic, and revealing the
    // next site may add no request of its own.
    EXPECT_EQ(requests, (std::vector<std::string>{"sound UNLOCK_BUILDING 0.5 1", "haptic MediumImpact"}));
}

TEST_F(UnlockableTest, CompletionSoundFollowsTheSitesSwitches) {
    struct Case {
        bool building, soft;
        std::vector<std::string> expected;
    };
    // The building sound wins when both switches are on, and the soft sound is heard only with the
    // building sound off. The haptic depends on neither switch.
    const Case cases[] = {
        {true, true, {"sound UNLOCK_BUILDING 0.5 1", "haptic MediumImpact"}},
        {false, true, {"sound LUMBERMAN_SPAWN 0.2 1", "haptic MediumImpact"}},
        {false, false, {"haptic MediumImpact"}},
    };
    for (const Case& c : cases) {
        // Each case needs its own site, because a paid one is already unlocked. The requests are
        // cleared after the site is made, so only the payment is measured.
        GameObject* g = FromTemplate("templates/BuildSite");
        auto* s = g->GetComponent<Unlockable>();
        s->PlaySoundOnUnlock = c.building;
        s->PlaySoftSound = c.soft;
        requests.clear();
        PayAll(s);
        EXPECT_EQ(requests, c.expected) << "building " << c.building << " soft " << c.soft;
    }
}

TEST_F(UnlockableTest, AManualSiteCompletesWithoutUnlocking) {
    // With ManualUnlock set, payment still raises the event and the haptic, but the pad and the
    // dressing stay up until someone calls Unlock.
    site->ManualUnlock = true;
    int raised = 0;
    site->OnResourcesCompletedEvent.AddListener([&] { ++raised; });
    PayAll(site);
    EXPECT_FALSE(site->Unlocked());
    EXPECT_TRUE(Pad()->activeSelf());
    EXPECT_TRUE(Locked()->activeSelf());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(CountRequests("haptic MediumImpact"), 1u);
    site->Unlock(true);
    EXPECT_TRUE(site->Unlocked());
}

TEST_F(UnlockableTest, TheUnlockShowSwapsTheWrappersAtThreeTenthsAndPopsTheBuildingUp) {
    // The building is switched on at once but at scale 0, while the dressing still stands. The
    // checks then fall at 0.25 s, just before the swap, at 0.35 s, just after it, and at 1.05 s,
    // when the building has reached full size.
    PayAll(site);
    EXPECT_TRUE(Building()->activeSelf());
    EXPECT_FLOAT_EQ(Building()->transform()->localScale().x, 0.0f);
    EXPECT_TRUE(Locked()->activeSelf());
    Seconds(0.25);
    EXPECT_TRUE(Locked()->activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(Locked()->activeSelf());
    Seconds(0.7);
    EXPECT_NEAR(Building()->transform()->localScale().x, 1.0f, 1e-4f);
}

TEST_F(UnlockableTest, TheUnlockSetsThePlayerDownWhereTheSiteSaysUnlessTheLabUnlocks) {
    PlayerController* player = MakePlayer(Vector3(3, 0, 3));
    GameObject* spot = Build({{"name", "Spot"}, {"transform", {{"position", {7, 0, -2}}}}});
    site->playerMoveUnlockTransform = spot->transform();
    PayAll(site);
    EXPECT_NEAR(glm::distance(player->character->transform()->position(), Vector3(7, 0, -2)), 0.0f, 1e-4f);
    EXPECT_EQ(CountRequests("sound PLAYER_JUMP 1 1"), 1u);

    GameObject* lab = FromTemplate("templates/BuildSite");
    auto* labSite = lab->GetComponent<Unlockable>();
    // The second site gets the same spot, so the argument to Unlock is what makes the difference.
    // The avatar is first moved away from the spot, where the first unlock left it, or staying put
    // would prove nothing.
    labSite->playerMoveUnlockTransform = spot->transform();
    AvatarTransform()->SetPosition(Vector3(1, 0, 1));
    labSite->Unlock(true);
    EXPECT_NEAR(glm::distance(AvatarTransform()->position(), Vector3(1, 0, 1)), 0.0f, 1e-4f);
}

TEST_F(UnlockableTest, OneCompletionMovesEachTutorialChainOnByOneCard) {
    // The second card of all three chains is shown beforehand, so a single completion has to move
    // each chain by itself. A card shown during the completion must not count as the current card
    // in that same pass, or the main chain would run on from the third to the fourth.
    game->tutorialCanvas2->SetActive(true);
    game->tutorialCanvasLab2->SetActive(true);
    game->tutorialCanvasMine2->SetActive(true);
    PayAll(site);
    EXPECT_FALSE(game->tutorialCanvas2->activeSelf());
    EXPECT_TRUE(game->tutorialCanvas3->activeSelf()) << "the second card gives way to the third";
    EXPECT_FALSE(game->tutorialCanvas4->activeSelf()) << "and not further in the same completion";
    EXPECT_FALSE(game->tutorialCanvasLab2->activeSelf());
    EXPECT_TRUE(game->tutorialCanvasLab3->activeSelf());
    EXPECT_FALSE(game->tutorialCanvasMine2->activeSelf());
    EXPECT_FLOAT_EQ(game->tutorialCanvas3->transform()->localScale().x, 0.0f) << "cards pop in";
    Seconds(0.7);
    EXPECT_NEAR(game->tutorialCanvas3->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(CountRequests("tutorial build_boat_2"), 1u);
    EXPECT_EQ(CountRequests("tutorial build_more_workers_1"), 1u);
}

TEST_F(UnlockableTest, TheThirdCardLeadsToTheBoatOnLevelZeroAndToTheLabOnLevelOne) {
    struct Case {
        int level;
        const char* step;
        bool boatCard, labCard;
    };
    // A null step means that no tutorial request is expected. On level 2 the third card is still
    // put away, but no other card follows it and nothing is reported.
    const Case cases[] = {{0, "tutorial build_boat_1", true, false},
                          {1, "tutorial drop_wood_lab", false, true},
                          {2, nullptr, false, false}};
    for (const Case& c : cases) {
        LoadLevelNumber(*game, c.level);
        GameObject* g = FromTemplate("templates/BuildSite");
        // The cases share one set of cards, so each pass sets them by hand. Level 0 leaves the
        // fourth card showing, which would otherwise fail the check for level 1.
        game->tutorialCanvas3->SetActive(true);
        game->tutorialCanvas4->SetActive(false);
        game->tutorialCanvasLab1->SetActive(false);
        requests.clear();
        PayAll(g->GetComponent<Unlockable>());
        EXPECT_FALSE(game->tutorialCanvas3->activeSelf()) << "level " << c.level;
        EXPECT_EQ(game->tutorialCanvas4->activeSelf(), c.boatCard) << "level " << c.level;
        EXPECT_EQ(game->tutorialCanvasLab1->activeSelf(), c.labCard) << "level " << c.level;
        // The payment also requests a sound and a haptic, so the list is searched for entries that
        // begin with "tutorial" instead of being tested for emptiness.
        const bool reported = std::any_of(requests.begin(), requests.end(),
                                          [](const std::string& r) { return r.rfind("tutorial", 0) == 0; });
        EXPECT_EQ(reported, c.step != nullptr) << "level " << c.level;
        if (c.step) {
            EXPECT_EQ(CountRequests(c.step), 1u);
        }
    }
}

TEST_F(UnlockableTest, TheSecondCardsStepNamesTheLevel) {
    // With level number 3 loaded the step ends in 2, whereas the test above, which loads no level
    // itself, sees it end in 1. The suffix is therefore not simply the number passed here.
    LoadLevelNumber(*game, 3);
    game->tutorialCanvas2->SetActive(true);
    PayAll(site);
    EXPECT_EQ(CountRequests("tutorial build_more_workers_2"), 1u);
}

TEST_F(UnlockableTest, RevealingActivatesInitialisesAndPopsTheSiteUpAfterADelay) {
    // The site is active from the first moment but held at scale 0. It is still there at 0.25 s
    // because of the delay, and is full size by 1.45 s.
    next->ActivateAndInitialize();
    EXPECT_TRUE(next->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(next->transform()->localScale().x, 0.0f);
    Seconds(0.25);
    EXPECT_FLOAT_EQ(next->transform()->localScale().x, 0.0f);
    Seconds(1.2);
    EXPECT_NEAR(next->transform()->localScale().x, 1.0f, 1e-4f);
    // The reveal must also have built the price display: one row for this site's single line,
    // linked back to it through uiEntry.
    auto* canvas = FindComponent<Orvane::UnlockableCanvas>(chain, "Next/Locked/Canvas");
    ASSERT_EQ(canvas->entries.size(), 1u);
    EXPECT_TRUE(next->requiredResources[0].uiEntry.Get());
}

TEST_F(UnlockableTest, ASiteWithoutWrappersDisplayOrPadStillCompletesUnlocksAndLocksAgain) {
    // This site is given nothing but its price, so completing, unlocking and locking must each
    // cope with absent wrappers, canvas and pad.
    GameObject* g =
        Build({{"name", "Bare"},
               {"components",
                json::array({{{"type", "Unlockable"},
                              {"requiredResources", {{{"type", "CORN"}, {"requiredAmount", 3}}}}}})}});
    auto* bare = g->GetComponent<Unlockable>();
    bare->Deliver(PickableType::CORN, 3);
    EXPECT_TRUE(bare->Unlocked());
    Seconds(1.1);
    bare->LockAgain();
    EXPECT_FALSE(bare->Unlocked());
    EXPECT_EQ(bare->requiredResources[0].collectedAmount, 0);
}

TEST_F(UnlockableTest, LockingAgainEmptiesTheSiteAndPutsTheDressingBack) {
    // The wait lets the unlock show run out first, so that no pending swap or tween touches the
    // wrappers after LockAgain has put them back.
    PayAll(site);
    Seconds(1.1);
    site->LockAgain();
    EXPECT_FALSE(site->Unlocked());
    EXPECT_TRUE(Pad()->activeSelf());
    EXPECT_TRUE(Locked()->activeSelf());
    EXPECT_FALSE(Building()->activeSelf());
    for (const auto& line : site->requiredResources) {
        EXPECT_EQ(line.collectedAmount, 0);
        EXPECT_FALSE(line.AllCollected);
        EXPECT_EQ(line.uiEntry->amountText->text, "0/" + std::to_string(line.requiredAmount));
    }
}

// ---- the save file ----

TEST_F(UnlockableTest, SavesOnItsFirstFrameAndThenEverySixSecondsOfGameTime) {
    // The first frame writes a record, which is then deleted so that only a new write can bring it
    // back. Nothing appears after 5.8 s, and by 6.1 s the six-second interval has passed and the
    // record is there again.
    const std::string key = site->SaveKey();
    Frames();
    ASSERT_FALSE(SavedRecord(key).empty());
    storage::SaveFile::Instance().DeleteKey(key);
    Seconds(5.8);
    EXPECT_TRUE(SavedRecord(key).empty());
    Seconds(0.3);
    EXPECT_FALSE(SavedRecord(key).empty());
}

TEST_F(UnlockableTest, WritesNothingWhileTheGameIsNotRunningOrWhenExcluded) {
    // With the game stopped, neither the passing frames, the completion nor a direct Save may
    // leave a record.
    game->GameRunning = false;
    Seconds(0.1);
    PayAll(site);
    site->Save();
    EXPECT_TRUE(SavedRecord(site->SaveKey()).empty());

    game->GameRunning = true;
    GameObject* g = FromTemplate("templates/BuildSite");
    auto* excluded = g->GetComponent<Unlockable>();
    excluded->SetUnlockableIndex(5);
    excluded->ExcludeFromSave = true;
    Seconds(0.1);
    excluded->Save();
    EXPECT_TRUE(SavedRecord("unlockable_5").empty());
    // The planted record says the site is unlocked, so a Load that ignored ExcludeFromSave would
    // show at once. Exclusion has to cover reading as well as writing.
    storage::SaveFile::Instance().Save("unlockable_5", R"({"IsUnlocked":true,"requiredResources":[],
        "AllCollected":false,"GameobjectActive":true})");
    excluded->Load();
    EXPECT_FALSE(excluded->Unlocked());
}

TEST_F(UnlockableTest, TheUnlockWritesTheRecordWithItsFieldsInOrder) {
    // The index makes the key, here unlockable_3, so it is set before anything is saved. No frame
    // runs between the payment and the read, so the record with 20 wood collected must come from
    // the unlock itself.
    site->SetUnlockableIndex(3);
    Seconds(0.1);
    PayAll(site);
    const std::string text = SavedRecord("unlockable_3");
    const json record = json::parse(text);
    EXPECT_TRUE(record["IsUnlocked"]);
    EXPECT_FALSE(record["AllCollected"]);
    EXPECT_TRUE(record["GameobjectActive"]);
    ASSERT_EQ(record["requiredResources"].size(), 2u);
    EXPECT_EQ(record["requiredResources"][0]["type"], static_cast<int>(PickableType::WOOD));
    EXPECT_EQ(record["requiredResources"][0]["requiredAmount"], 20);
    EXPECT_EQ(record["requiredResources"][0]["collectedAmount"], 20);
    EXPECT_TRUE(record["requiredResources"][0]["AllCollected"]);
    // Looking fields up by key says nothing about their order, so positions in the raw text are
    // compared. Both lines are paid and carry true, so the first AllCollected with false is the
    // record's own flag, which comes after the lines.
    EXPECT_LT(text.find("IsUnlocked"), text.find("requiredResources"));
    EXPECT_LT(text.find("\"AllCollected\":false"), text.find("GameobjectActive"));
}

TEST_F(UnlockableTest, ALaunchRestoresAnUnlockedSiteSilentlyButRaisesItsEvent) {
    site->Deliver(PickableType::WOOD, 7);
    site->SetUnlockableIndex(2);
    Seconds(0.1);
    site->Save(); // collected 7 of 20 wood
    PayAll(site);
    const std::string unlocked = SavedRecord("unlockable_2");

    // A new launch: the same site, fresh from the template.
    Engine::Destroy(chain);
    Frames();
    chain = LoadFixture("chain");
    site = FindComponent<Unlockable>(chain, "Site");
    next = FindComponent<Unlockable>(chain, "Next");
    // The index has to match the old site's, or Load would look under another key. The kept record
    // is then written back just before loading, so whatever was saved under that key in the
    // meantime does not matter.
    site->SetUnlockableIndex(2);
    storage::SaveFile::Instance().Save("unlockable_2", unlocked);
    // The old site's payment filled this list, so it is emptied to leave only what Load requests.
    requests.clear();
    site->Load();
    EXPECT_TRUE(site->Unlocked());
    EXPECT_FALSE(Pad()->activeSelf());
    EXPECT_TRUE(Building()->activeSelf());
    EXPECT_FALSE(Locked()->activeSelf());
    EXPECT_NEAR(Building()->transform()->localScale().x, 1.0f, 1e-4f) << "no pop-up tween";
    EXPECT_TRUE(next->gameObject()->activeSelf()) << "what the site reveals is revealed again";
    EXPECT_TRUE(requests.empty()) << "no sound, haptic or tutorial step";
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 20);
    EXPECT_TRUE(site->requiredResources[1].AllCollected);
    EXPECT_EQ(site->requiredResources[0].uiEntry->amountText->text, "20/20");
}

TEST_F(UnlockableTest, ALaunchRestoresCollectedAmountsByPositionAndKeepsTheSitesOwnPrice) {
    // The saved line disagrees with the site on purpose: another type and a price of 999. Only the
    // collected 12 is taken over, matched by index, so the row reads 12/20 and the second line,
    // absent from the record, stays at 0.
    storage::SaveFile::Instance().Save(site->SaveKey(),
                                       R"({"IsUnlocked":false,"requiredResources":[
            {"type":3,"requiredAmount":999,"collectedAmount":12,"uiEntry":{"instanceID":0},"AllCollected":false}],
            "AllCollected":false,"GameobjectActive":true})");
    site->Load();
    EXPECT_EQ(site->requiredResources[0].type, PickableType::WOOD);
    EXPECT_EQ(site->requiredResources[0].requiredAmount, 20);
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 12);
    EXPECT_EQ(site->requiredResources[1].collectedAmount, 0) << "a shorter record restores its lines only";
    EXPECT_EQ(site->requiredResources[0].uiEntry->amountText->text, "12/20");
}

TEST_F(UnlockableTest, ARecordSaysWhetherASiteThatStartsInactiveWasRevealed) {
    // GameobjectActive is what wakes this sleeping site. Its rows do not exist before that, so the
    // restored 40 must reach them whether it is read before or after they are built.
    storage::SaveFile::Instance().Save(next->SaveKey(), R"({"IsUnlocked":false,"requiredResources":[
        {"type":1,"requiredAmount":150,"collectedAmount":40,"uiEntry":{"instanceID":0},"AllCollected":false}],
        "AllCollected":false,"GameobjectActive":true})");
    next->Load();
    EXPECT_TRUE(next->gameObject()->activeSelf());
    EXPECT_TRUE(next->awoken());
    EXPECT_EQ(next->requiredResources[0].uiEntry->amountText->text, "40/150")
        << "the rows built by its waking show the restored amount";
}

TEST_F(UnlockableTest, ABadRecordIsLoggedAndWhatCameBeforeTheFaultStays) {
    struct Case {
        const char* record;
        int expectedWood;
        bool expectedAllCollected;
    };
    // The record's own flag is taken over before the lines are read, although it stands after them
    // in the text. The three-line record therefore leaves it true despite failing on its last
    // line, and the next record sets it back to false before its bad amount is met.
    const Case cases[] = {
        {"not json", 0, false},
        {R"({"IsUnlocked":false})", 0, false},
        // A third saved line, which the site lacks: the first two are restored.
        {R"({"IsUnlocked":false,"requiredResources":[
            {"type":1,"requiredAmount":20,"collectedAmount":4,"AllCollected":false},
            {"type":2,"requiredAmount":10,"collectedAmount":2,"AllCollected":false},
            {"type":3,"requiredAmount":10,"collectedAmount":2,"AllCollected":false}],
            "AllCollected":true,"GameobjectActive":true})",
         4, true},
        // A collected amount no int holds, and one that is not whole: the line stays as it was.
        {R"({"IsUnlocked":false,"requiredResources":[
            {"type":1,"requiredAmount":20,"collectedAmount":1e300,"AllCollected":false}],
            "AllCollected":false,"GameobjectActive":true})",
         0, false},
        {R"({"IsUnlocked":false,"requiredResources":[
            {"type":1,"requiredAmount":20,"collectedAmount":2.5,"AllCollected":false}],
            "AllCollected":false,"GameobjectActive":true})",
         0, false},
    };
    for (const Case& c : cases) {
        // The site is shared by the cases, so the 4 wood restored by the third record has to be
        // cleared before the next one. The flag is not reset here.
        site->requiredResources[0].collectedAmount = 0;
        storage::SaveFile::Instance().Save(site->SaveKey(), c.record);
        // A new capture for each record makes the expected count exactly one, and Load has to
        // return normally after logging.
        LogCapture log;
        site->Load();
        EXPECT_EQ(log.Count("Unlockable load error, skipping: "), 1u) << c.record;
        EXPECT_EQ(site->requiredResources[0].collectedAmount, c.expectedWood) << c.record;
        EXPECT_EQ(site->AllCollected(), c.expectedAllCollected) << c.record;
    }
}

TEST_F(UnlockableTest, ClearingDeletesTheRecordAndAMissingRecordLeavesTheSiteAsItIs) {
    // The content does not matter here, since only the key has to exist for ClearSave to remove
    // it.
    storage::SaveFile::Instance().Save(site->SaveKey(), "{}");
    site->ClearSave();
    EXPECT_FALSE(storage::SaveFile::Instance().KeyExists(site->SaveKey()));
    site->requiredResources[0].collectedAmount = 6;
    LogCapture log;
    // A missing record is an ordinary case, unlike a bad one: the 6 collected stay and no load
    // error is logged.
    site->Load();
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 6);
    EXPECT_EQ(log.Count("Unlockable load error"), 0u);
}

} // namespace
} // namespace buildingstest
