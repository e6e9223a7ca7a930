// The boat: its price slot and scaling by level counter, its price display, the boat-fill
// reward and the sail away.
#include "BuildingsTestSupport.h"
#include <limits>
#include <nlohmann/json.hpp>

#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableCanvas.h"

namespace buildingstest {
namespace {

using Orvane::UnlockableBoat;
using Line = Unlockable::Resource;

// Checks how the boat gets its price and what happens as it is paid and leaves. The first tests
// call the slot and scaling functions directly on price lines built here, with nothing collected
// yet, so they need no world. BoatTest then loads the whole level fixture and looks at the boat in
// it: the scaled price on its canvas, the reward that fills part of each line, and the sailing
// animation.
std::vector<Line> Lines(std::initializer_list<std::pair<PickableType, int>> price) {
    std::vector<Line> lines;
    for (auto [type, amount] : price)
        lines.push_back({type, amount, 0, nullptr, false});
    return lines;
}

TEST(BoatPriceTest, TheSlotFollowsTheLevelCounter) {
    // Levels 4 to 7 stay on slot 3 and differ by scaling alone. The second world starts over at
    // slot 0 and takes level minus 8, so level 12 gives 4; from 15 on the slot stays at 7.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1},  {2, 2},  {3, 3},  {4, 3},  {7, 3}, {8, 0},
                                         {9, 1}, {12, 4}, {15, 7}, {16, 7}, {17, 7}, {40, 7}};
    for (auto [level, slot] : cases)
        EXPECT_EQ(UnlockableBoat::PriceSlot(level), slot) << "level " << level;
}

TEST(BoatPriceTest, ForestLevelsFourToSevenScaleWoodAndBricksOnly) {
    // At level 5 wood is multiplied by 3 and bricks by 8, so 100 and 50 become 300 and 400. At
    // level 7 both reach 500.
    for (int level = 4; level <= 7; ++level) {
        std::vector<Line> lines =
            Lines({{PickableType::WOOD, 100}, {PickableType::BRICK, 50}, {PickableType::CORN, 40}});
        UnlockableBoat::ScaleLines(lines, level);
        EXPECT_EQ(lines[0].requiredAmount, 100 * (level - 2)) << "level " << level;
        EXPECT_EQ(lines[1].requiredAmount, 50 * (level + 3)) << "level " << level;
        // Corn is in the list to show that other resources keep their amount.
        EXPECT_EQ(lines[2].requiredAmount, 40) << "level " << level;
    }
    // Levels 3 and 8 lie just outside the scaled range, so a wrong bound at either end would show
    // here.
    for (int level : {0, 3, 8, 15}) {
        std::vector<Line> lines = Lines({{PickableType::WOOD, 100}, {PickableType::BRICK, 50}});
        UnlockableBoat::ScaleLines(lines, level);
        EXPECT_EQ(lines[0].requiredAmount, 100) << "level " << level;
        EXPECT_EQ(lines[1].requiredAmount, 50) << "level " << level;
    }
}

TEST(BoatPriceTest, FromLevelSixteenEveryLineGrowsByFortyPercentALevel) {
    // The growth is cut to a whole number before it is multiplied: 101 × 0.4 = 40.4 gives 40 a
    // level, so level 20 asks 101 + 4 × 40 = 261. Cutting after the multiplication would give 262.
    const std::pair<int, int> cases[] = {{16, 101}, {17, 141}, {20, 261}};
    for (auto [level, expected] : cases) {
        std::vector<Line> lines = Lines({{PickableType::STONE, 101}, {PickableType::IRIDIUM, 7}});
        UnlockableBoat::ScaleLines(lines, level);
        EXPECT_EQ(lines[0].requiredAmount, expected) << "level " << level;
        // 7 × 0.4 = 2.8, whose whole part is 2.
        EXPECT_EQ(lines[1].requiredAmount, 7 + (level - 16) * 2) << "level " << level;
    }
}

TEST(BoatPriceTest, AHandEditedCounterAtTheTopOfItsRangeAsksTheLargestPriceInsteadOfWrapping) {
    std::vector<Line> lines = Lines({{PickableType::STONE, 101}, {PickableType::IRIDIUM, 1}});
    // Some 40 units for each of two billion levels do not fit in an int, so the result is held at
    // the largest value.
    UnlockableBoat::ScaleLines(lines, std::numeric_limits<int>::max());
    EXPECT_EQ(lines[0].requiredAmount, std::numeric_limits<int>::max());
    EXPECT_EQ(lines[1].requiredAmount, 1) << "0.4 of one unit adds nothing at any level";
}

// Loads the full level and picks the boat out of it, so the price comes from the fixture's table
// by way of the level counter.
class BoatTest : public BuildingsTest {
protected:
    UnlockableBoat* LoadBoat(int levelCounter, bool running = true) {
        // The manager comes first, since the boat picks its slot and scales its price from the
        // counter while the level loads.
        game = MakeGameManager(running, levelCounter);
        level = LoadFixture("level");
        game->currentLevel = level->GetComponent<Level>();
        return FindComponent<UnlockableBoat>(level, "Shore/Boat");
    }
    GameObject* Canvas() { return Find(level, "Shore/Boat/Canvas"); }
    GMgr* game = nullptr;
    GameObject* level = nullptr;
};

TEST_F(BoatTest, TakesTheScaledPriceOfItsSlotAndShowsIt) {
    UnlockableBoat* boat = LoadBoat(5);
    ASSERT_EQ(boat->requiredResources.size(), 3u);
    // Level 5 uses slot 3 with wood times 3 and bricks times 8; the third line is not scaled.
    EXPECT_EQ(boat->requiredResources[0].requiredAmount, 300);
    EXPECT_EQ(boat->requiredResources[1].requiredAmount, 400);
    EXPECT_EQ(boat->requiredResources[2].requiredAmount, 40);
    EXPECT_TRUE(Canvas()->activeSelf());
    auto* canvas = Canvas()->GetComponent<Orvane::UnlockableCanvas>();
    ASSERT_EQ(canvas->entries.size(), 3u);
    EXPECT_EQ(canvas->entries[0]->amountText->text, "0/300");
    EXPECT_NEAR(Canvas()->transform()->localScale().x, 1.5f, 1e-6f) << "drawn larger from level 4 on";
    // The scaling changes the table in place, so running it twice on one loaded boat would
    // multiply the price twice.
    EXPECT_EQ(boat->boatResources.levelResources[3].resourceList[0].requiredAmount, 300)
        << "the table's own lines carry the scaled price";
}

TEST_F(BoatTest, LevelZeroTakesTheFirstSlotAtItsAuthoredSize) {
    UnlockableBoat* boat = LoadBoat(0);
    ASSERT_EQ(boat->requiredResources.size(), 1u);
    EXPECT_EQ(boat->requiredResources[0].type, PickableType::WOOD);
    EXPECT_EQ(boat->requiredResources[0].requiredAmount, 30);
    EXPECT_NEAR(Canvas()->transform()->localScale().x, 1.0f, 1e-6f);
}

TEST_F(BoatTest, TheSeatedFigureWaitsHiddenAndDriving) {
    UnlockableBoat* boat = LoadBoat(2);
    Animator* figure = boat->playerAnimator.Get();
    // The pose is set while the figure is still hidden, so it is already driving when the end show
    // reveals it.
    EXPECT_FALSE(figure->gameObject()->activeSelf());
    EXPECT_TRUE(figure->GetBool("isDriving"));
    EXPECT_FALSE(figure->GetBool("isIdle"));
}

TEST_F(BoatTest, TheFillDeliversThirtyPercentOfEachLineCappedAtWhatItStillNeeds) {
    UnlockableBoat* boat = LoadBoat(20); // slot 7: stone 101 → 261, iridium 10 → 26
    // 30 percent of 101 is 30, but 11 are missing from 90, so the line must stop at 101 and not
    // reach 120.
    boat->requiredResources[0].requiredAmount = 101;
    boat->requiredResources[0].collectedAmount = 90;
    boat->FillExtraBoatAd();
    EXPECT_EQ(boat->requiredResources[0].collectedAmount, 101);
    EXPECT_TRUE(boat->requiredResources[0].AllCollected);
    // The share is taken from the full amount and cut down to a whole number.
    EXPECT_EQ(boat->requiredResources[1].collectedAmount, 7) << "26 × 0.3 = 7.8";
    EXPECT_FALSE(boat->Unlocked());
    EXPECT_EQ(boat->extraFillPS->particleCount(), 60);
}

TEST_F(BoatTest, TheFillReachesTheSaveFileAtOnceSoAKillRightAfterTheVideoKeepsIt) {
    UnlockableBoat* boat = LoadBoat(1); // wood 60, brick 20
    // Reopened just before the fill, so the record read below has to come from the fill.
    storage::SaveFile::Instance().OpenInMemory();
    boat->FillExtraBoatAd();
    // With exceptions turned off, unreadable text gives a discarded value, which the next check
    // reports as a plain failure.
    const auto record = nlohmann::json::parse(SavedRecord(boat->SaveKey()), nullptr, false);
    ASSERT_TRUE(record.is_object()) << "no record written by the fill itself";
    ASSERT_EQ(record["requiredResources"].size(), 2u);
    // 30 percent of 60 is 18, and of 20 it is 6.
    EXPECT_EQ(record["requiredResources"][0]["collectedAmount"], 18);
    EXPECT_EQ(record["requiredResources"][1]["collectedAmount"], 6);
}

TEST_F(BoatTest, AFillThatCompletesTheBoatStopsAtTheNextLineWithoutParticles) {
    UnlockableBoat* boat = LoadBoat(1); // wood 60, brick 20
    // The 18 units of the fill are cut to the 10 still missing. The brick line is marked full by
    // hand, so this delivery completes the price.
    boat->requiredResources[0].collectedAmount = 50;
    boat->requiredResources[1].collectedAmount = 20;
    boat->requiredResources[1].AllCollected = true;
    // The wood line completes the price; the brick line after it is not reached.
    boat->FillExtraBoatAd();
    EXPECT_TRUE(boat->Unlocked());
    // The burst comes after the loop over the lines, and unlocking with a line still to go leaves
    // the fill before that point.
    EXPECT_EQ(boat->extraFillPS->particleCount(), 0);
}

TEST_F(BoatTest, AFillThatCompletesTheBoatOnItsLastLineStillBursts) {
    UnlockableBoat* boat = LoadBoat(1); // wood 60, brick 20
    boat->requiredResources[0].collectedAmount = 60;
    boat->requiredResources[0].AllCollected = true;
    // The fill would add 6, but 5 complete the line. No line follows it, so the loop ends normally
    // and the burst plays.
    boat->requiredResources[1].collectedAmount = 15;
    boat->FillExtraBoatAd();
    EXPECT_TRUE(boat->Unlocked());
    EXPECT_EQ(boat->extraFillPS->particleCount(), 60);
}

TEST_F(BoatTest, AFillOnAnUnlockedBoatDoesNothing) {
    UnlockableBoat* boat = LoadBoat(1);
    // Unlocking by hand leaves the amounts at zero, so any delivery by the fill would be seen.
    boat->SetUnlocked(true);
    boat->FillExtraBoatAd();
    EXPECT_EQ(boat->requiredResources[0].collectedAmount, 0);
    EXPECT_EQ(boat->extraFillPS->particleCount(), 0);
}

TEST_F(BoatTest, SailingAwayShowsTheFigurePlaysTheWakeAndMovesTwentyAlongZInEightSeconds) {
    UnlockableBoat* boat = LoadBoat(2);
    Transform* model = boat->boatModel->transform();
    // The distance is measured from where the fixture puts the model, so moving the boat there
    // does not break the test.
    const float startZ = model->position().z;
    // Called directly, without payment, so the animation is tested apart from the end show and its
    // delays.
    boat->AnimateFinish();
    EXPECT_TRUE(boat->playerAnimator->gameObject()->activeSelf());
    EXPECT_TRUE(boat->playerAnimator->GetBool("isDriving"));
    EXPECT_TRUE(boat->boatPS->isPlaying());
    EXPECT_FALSE(Canvas()->activeSelf());
    Seconds(4.0);
    // Half of the 8 s gives half of the 20 units; an eased movement could also pass here if it
    // were symmetrical.
    EXPECT_NEAR(model->position().z, startZ + 10.0f, 0.2f) << "linear";
    Seconds(4.1);
    // At 8.1 s the movement has ended, so the tolerance can be much tighter than at the half-way
    // check.
    EXPECT_NEAR(model->position().z, startZ + 20.0f, 1e-3f);
}

} // namespace
} // namespace buildingstest
