// Hits on a stone: hit points and shrinking, the break on the fifth hit, the stone thrown out per
// hit by level counter and golden state, the pop-in before which it cannot be hit, its model
// choice and the mine tutorial card.
#include <set>

#include "HarvestTestSupport.h"
#include "gameplay/player/Character.h"

namespace harvesttest {
namespace {

// Stones made by the fixture are driven directly through Damage, SetGolden and Respawn, and the
// tests read back hit points, wrapper scale, particles and lent items. A stone's life runs in a
// circle: five points break it, the break frees its slot, and a respawn on another slot restores
// the points. StartGame has to come before MakeStone, because the level counter passed to it
// decides the yield and the tutorial cards. The clock moves only through Seconds, so checks made
// right after a call see the state before any tween has run.
class StoneTest : public HarvestTest {};

TEST_F(StoneTest, EachPointOfDamageShrinksTheStoneAndTheFifthHitBreaksIt) {
    StartGame(9);
    Stone* stone = MakeStone();
    // Fetched before the break, so the slot can still be checked whatever the stone then does with
    // its own reference.
    TreeWaypoint* slot = stone->Waypoint.Get();
    ExpectVec(stone->scaleWrapper->localScale(), Vector3(1));
    // Each point takes a tenth off the scale: after hit 3, HP is 2 and the scale 0.7. The fifth
    // hit is handled apart because it drops straight to zero instead of 0.5.
    for (int hit = 1; hit <= 4; ++hit) {
        stone->Damage(1);
        EXPECT_EQ(stone->HP, 5 - hit);
        ExpectVec(stone->scaleWrapper->localScale(), Vector3(1.0f - 0.1f * static_cast<float>(hit)));
        EXPECT_FALSE(stone->IsDead());
    }
    EXPECT_TRUE(stone->shinePS->isPlaying());
    // No frame runs between this reading and the hit, so the death time must match it.
    const float brokeAt = Time::time();
    stone->Damage(1);
    EXPECT_EQ(stone->HP, 0);
    EXPECT_TRUE(stone->IsDead());
    EXPECT_FLOAT_EQ(stone->DeathTime, brokeAt);
    ExpectVec(stone->scaleWrapper->localScale(), Vector3(0));
    EXPECT_FALSE(stone->playerAttackCollider->enabled());
    EXPECT_FALSE(slot->IsOccupied());
    EXPECT_FALSE(stone->shinePS->isPlaying());
    const int rubble = stone->destroyPS->particleCount();
    EXPECT_GE(rubble, 6);
    EXPECT_LE(rubble, 11);
}

TEST_F(StoneTest, DamageBeyondTheRemainingHitPointsStopsAtZeroAndBreaksTheStone) {
    StartGame(9);
    Stone* stone = MakeStone();
    stone->Damage(2);
    // Three points are left here, so an unclamped subtraction would give -4.
    stone->Damage(7);
    EXPECT_EQ(stone->HP, 0);
    EXPECT_TRUE(stone->IsDead());
}

TEST_F(StoneTest, RubbleBurstsBetweenSixAndElevenParticles) {
    StartGame(9);
    std::set<int> counts;
    for (int i = 0; i < 40; ++i) {
        Stone* stone = MakeStone(Vector3(3.0f * static_cast<float>(i), 0, 0));
        stone->Damage(5);
        counts.insert(stone->destroyPS->particleCount());
    }
    // The set is sorted, so its ends are the smallest and largest burst. With six equally likely
    // counts, forty stones miss a given end less than once in a thousand runs.
    EXPECT_EQ(*counts.begin(), 6);
    EXPECT_EQ(*counts.rbegin(), 11);
}

// The expected yield already includes the doubling: {17, true, 10} is 17 - 12 = 5, times two.
// Counters 15 and 16 sit on either side of the change of rule.
struct YieldCase {
    int levelCounter;
    bool golden;
    int stonePerHit;
};

TEST_F(StoneTest, EachHitThrowsOutStoneByTierOrLevelCounterDoubledWhenGolden) {
    // Tier + 1 below level counter 16, the counter - 12 from 16; golden doubles.
    const YieldCase cases[] = {{8, false, 1},  {10, false, 1}, {11, false, 2}, {12, true, 4},
                               {13, false, 3}, {15, false, 3}, {16, false, 4}, {17, true, 10}};
    for (const YieldCase& c : cases) {
        SCOPED_TRACE("level counter " + std::to_string(c.levelCounter) + (c.golden ? " golden" : ""));
        // A fresh fixture per row keeps the stones and labels of the previous row out of the
        // counts below, which start from zero.
        TearDown();
        SetUp();
        StartGame(c.levelCounter);
        Stone* stone = MakeStone(Vector3(-4, 0, 2));
        stone->SetGolden(c.golden);
        for (int hit = 1; hit <= 5; ++hit) {
            stone->Damage(1);
            // The list holds everything thrown out so far, so the expected size is cumulative: 30
            // after the third hit of the last row.
            auto items = Lent("PickableStone");
            ASSERT_EQ(items.size(), static_cast<size_t>(c.stonePerHit * hit));
            // Above the model where the hit's shrink (or the break) has left it.
            const Vector3 from = stone->model->transform()->position() + Vector3(0, 2, 0);
            // Only this hit's stones are compared, since the model's position can change with each
            // shrink. At 3 per hit, the second hit checks indexes 3 to 5, which relies on the list
            // being in lending order.
            for (size_t i = static_cast<size_t>(c.stonePerHit * (hit - 1)); i < items.size(); ++i)
                ExpectVec(items[i]->transform()->position(), from);
        }
        // One label appears per hit, not per stone, and it carries that hit's whole yield.
        EXPECT_EQ(LabelTexts().size(), 5u);
        for (const std::string& text : LabelTexts())
            EXPECT_EQ(text, "+" + std::to_string(c.stonePerHit));
    }
}

TEST_F(StoneTest, ARespawnedStoneCanBeFoundOnlyOnceItsPopInIsDone) {
    StartGame(9);
    Stone* stone = MakeStone();
    stone->Damage(5);
    // A slot away from the first one makes the position check prove that the stone really moved.
    TreeWaypoint* slot = MakeSlot(Vector3(6, 0, 0));
    stone->Respawn(slot);
    const int stones = LayerMask::GetMask({"Stones"});
    EXPECT_EQ(stone->HP, 5);
    EXPECT_FALSE(stone->IsDead());
    EXPECT_TRUE(slot->IsOccupied());
    ExpectVec(stone->transform()->position(), Vector3(6, 0, 0));
    ExpectVec(stone->scaleWrapper->localScale(), Vector3(0));
    EXPECT_TRUE(stone->shinePS->isPlaying());
    Seconds(0.5);
    // Over half size and still not found: reach depends on the pop-in having ended, not on how
    // large the stone looks. At 0.85 s in total it has ended.
    EXPECT_GT(stone->scaleWrapper->localScale().x, 0.5f);
    EXPECT_TRUE(NodesInReach(Vector3(6, 0.5f, 0), 1.5f, stones).empty());
    Seconds(0.35);
    ExpectVec(stone->scaleWrapper->localScale(), Vector3(1));
    ASSERT_EQ(NodesInReach(Vector3(6, 0.5f, 0), 1.5f, stones).size(), 1u);
    auto* avatar = GameObject::Create("Avatar")->AddComponent<Orvane::Character>();
    NodesInReach(Vector3(6, 0.5f, 0), 1.5f, stones)[0]->OnAvatarHit(*avatar);
    EXPECT_EQ(stone->HP, 4);
}

TEST_F(StoneTest, AFreshStoneShowsOneOfItsModelsTurnedAtRandom) {
    StartGame(9);
    std::set<std::string> chosen;
    for (int i = 0; i < 20; ++i) {
        Stone* stone = MakeStone(Vector3(0), false);
        int shown = 0;
        for (auto& m : stone->models)
            shown += m->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(stone->model.Get());
        EXPECT_TRUE(stone->model->activeSelf());
        chosen.insert(stone->model->name);
        // Turned about the vertical only.
        ExpectVec(stone->model->transform()->up(), Vector3(0, 1, 0));
    }
    // Equality demands that both models turn up; with an even draw, twenty stones miss one about
    // twice in a million runs.
    EXPECT_EQ(chosen, (std::set<std::string>{"Rock0", "Rock1"}));
}

TEST_F(StoneTest, GoldenGildsEveryRendererPlainOnlyStopsTheGlitter) {
    StartGame(9);
    Stone* stone = MakeStone();
    stone->SetGolden(true);
    EXPECT_TRUE(stone->goldenPS->isPlaying());
    for (auto& r : stone->mrs)
        EXPECT_EQ(r->sharedMaterial()->name, "golden");
    // Going back to plain does not repaint, so the material alone cannot tell whether a stone is
    // golden.
    stone->SetGolden(false);
    EXPECT_FALSE(stone->goldenPS->isPlaying());
    for (auto& r : stone->mrs)
        EXPECT_EQ(r->sharedMaterial()->name, "golden");
    stone->SetGolden(true);
    stone->Damage(5);
    EXPECT_FALSE(stone->goldenPS->isPlaying());
    // The golden state outlives the break: the glitter starts again without another SetGolden.
    stone->Respawn(MakeSlot(Vector3(9, 0, 9)));
    EXPECT_TRUE(stone->goldenPS->isPlaying());
}

TEST_F(StoneTest, TheFirstHitMovesTheMineTutorialToItsSecondCard) {
    GMgr* gm = StartGame(8);
    GameObject* card1 = gm->tutorialCanvasMine1.Get();
    GameObject* card2 = gm->tutorialCanvasMine2.Get();
    ASSERT_TRUE(card1->activeSelf()) << "the level load shows the first mine card on level 8";
    Stone* stone = MakeStone();
    stone->Damage(1);
    EXPECT_FALSE(card1->activeSelf());
    EXPECT_TRUE(card2->activeSelf());
    Seconds(0.65);
    ExpectVec(card2->transform()->localScale(), Vector3(1));
    // This card belongs to the forest tutorial, which a hit on a stone must not advance.
    EXPECT_FALSE(gm->tutorialCanvas2->activeSelf());
}

} // namespace
} // namespace harvesttest
