// Hits on a tree: the phase pieces each hit removes, the fall on the third hit, the wood thrown
// out per hit by level counter and golden state, the "+n" label and the forest tutorial card.
#include <set>

#include "HarvestTestSupport.h"

namespace harvesttest {
namespace {

// The tests fell a tree one step at a time through Hit, which calls the fracture's Damage with a
// null argument and so needs no avatar. The fracture counts hits from 0 to 3; each of these steps
// hides pieces and throws out wood with a label, and the third also marks the tree dead and frees
// its slot. Hidden turns the outcome into a set of piece names, so the order of removal within one
// hit does not matter.
class TreeFractureTest : public HarvestTest {
protected:
    // The result is cumulative: a removed piece stays inactive until a respawn, so later hits only
    // add names.
    static std::set<std::string> Hidden(Tree* tree) {
        std::set<std::string> out;
        for (auto& piece : tree->woods)
            if (!piece->gameObject()->activeSelf()) out.insert(piece->gameObject()->name);
        return out;
    }
    static void Hit(Tree* tree) { tree->treeFracture->Damage(nullptr); }
};

// The optional indexes count hits from 0. Each afterHit entry lists all that is hidden by then,
// not just what that hit removed.
struct PhaseCase {
    int optionalIndex, optionalIndex2;
    std::set<std::string> afterHit[3];
};

TEST_F(TreeFractureTest, EachHitRemovesItsPhaseAndTheOptionalPiecesOnTheirDrawnHit) {
    // The fixture tree: A is the first phase, B the second, C the third; D is optional, E optional 2.
    const PhaseCase cases[] = {
        {0, 2, {{"A", "D"}, {"A", "B", "D"}, {"A", "B", "C", "D", "E"}}},
        {1, 1, {{"A"}, {"A", "B", "D", "E"}, {"A", "B", "C", "D", "E"}}},
        {2, 0, {{"A", "E"}, {"A", "B", "E"}, {"A", "B", "C", "D", "E"}}},
    };
    StartGame(1);
    for (const PhaseCase& c : cases) {
        Tree* tree = MakeTree();
        // Overwrites the random draw before the first hit, which makes the case repeatable. With 0
        // and 2, D goes together with A on the first hit, while E waits for the third and goes
        // with C.
        tree->treeFracture->OptionalIndex = c.optionalIndex;
        tree->treeFracture->OptionalIndex2 = c.optionalIndex2;
        for (int hit = 0; hit < 3; ++hit) {
            Hit(tree);
            EXPECT_EQ(tree->treeFracture->Index(), hit + 1);
            EXPECT_EQ(Hidden(tree), c.afterHit[hit])
                << "optional hits " << c.optionalIndex << "," << c.optionalIndex2 << " after hit " << hit + 1;
            EXPECT_EQ(tree->IsDead(), hit == 2);
        }
    }
}

TEST_F(TreeFractureTest, OptionalHitsAreDrawnAtCreationFromZeroToTwo) {
    StartGame(1);
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        Tree* tree = MakeTree();
        for (int drawn : {tree->treeFracture->OptionalIndex, tree->treeFracture->OptionalIndex2}) {
            EXPECT_GE(drawn, 0);
            EXPECT_LE(drawn, 2);
            seen.insert(drawn);
        }
        EXPECT_EQ(tree->treeFracture->Index(), 0);
    }
    // Thirty trees give sixty draws, so with an even draw a missing value is practically
    // impossible and the equality is stable.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(TreeFractureTest, ABrokenPieceLeavesTheShakeWrapperLetsItsBodyFallAndHides) {
    StartGame(1);
    Tree* tree = MakeTree(Vector3(2, 0, 3));
    Wood* a = tree->woods[0].Get();
    const Vector3 before = a->transform()->position();
    Hit(tree);
    // A piece left under the wrapper would keep moving with later shakes. The unchanged world
    // position shows that the change of parent does not make it jump.
    EXPECT_EQ(a->transform()->parent(), tree->transform());
    ExpectVec(a->transform()->position(), before);
    EXPECT_FALSE(a->rb->isKinematic());
    EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(TreeFractureTest, TheThirdHitFellsTheTreeAndLeavesTheStump) {
    StartGame(1);
    Tree* tree = MakeTree();
    TreeWaypoint* slot = tree->Waypoint.Get();
    ASSERT_TRUE(slot->IsOccupied());
    Hit(tree);
    Hit(tree);
    // Moves the clock on, so that the death time can only match the third hit and not the creation
    // or the first two hits.
    Seconds(0.5);
    const float fellAt = Time::time();
    Hit(tree);
    EXPECT_TRUE(tree->IsDead());
    EXPECT_FLOAT_EQ(tree->DeathTime(), fellAt);
    EXPECT_FALSE(tree->playerAttackCollider->enabled());
    EXPECT_FALSE(slot->IsOccupied());
    EXPECT_TRUE(tree->treeFracture->Stump->activeSelf());
    // The disabled collider is what takes the tree out of reach, even though its stump still
    // stands there.
    EXPECT_TRUE(NodesInReach(Vector3(0, 1, 0), 1.5f, LayerMask::GetMask({"Trees"})).empty());
}

TEST_F(TreeFractureTest, AHitOnAFelledTreeOnlyShakesIt) {
    StartGame(1);
    Tree* tree = MakeTree();
    for (int i = 0; i < 3; ++i)
        Hit(tree);
    // Outlasts the shake of the felling hit, so the rotation stored below is the true resting one.
    Seconds(2);
    const size_t items = Lent("PickableWood").size();
    const float deathTime = tree->DeathTime();
    const Quaternion rest = tree->shakeTransform->localRotation();
    Hit(tree);
    // Six frames are 0.1 s at 60 frames a second, well inside even the shortest shake.
    Frames(6);
    EXPECT_EQ(Lent("PickableWood").size(), items);
    // The index stays at its end value instead of running on to 4.
    EXPECT_EQ(tree->treeFracture->Index(), 3);
    EXPECT_FLOAT_EQ(tree->DeathTime(), deathTime);
    EXPECT_GT(Quat::Angle(tree->shakeTransform->localRotation(), rest), 0.01f);
    // The shake lasts 0.3 to 0.5 s and ends where it started.
    Seconds(0.6);
    EXPECT_LT(Quat::Angle(tree->shakeTransform->localRotation(), rest), 0.01f);
}

// Golden rows hold the doubled figure: counter 6 is tier 2, so 3 becomes 6, and counter 12 gives
// 12 - 6 = 6, so 12. Counter 10 is the first under the second rule.
struct YieldCase {
    int levelCounter;
    bool golden;
    int woodPerHit;
};

TEST_F(TreeFractureTest, EachHitThrowsOutWoodByTierOrLevelCounterDoubledWhenGolden) {
    // Tier + 1 below level counter 10, the counter - 6 from 10; golden doubles.
    const YieldCase cases[] = {{0, false, 1}, {2, false, 1}, {3, false, 2},  {4, true, 4},  {5, false, 3},
                               {6, true, 6},  {7, false, 3}, {10, false, 4}, {12, true, 12}};
    for (const YieldCase& c : cases) {
        SCOPED_TRACE("level counter " + std::to_string(c.levelCounter) + (c.golden ? " golden" : ""));
        // Starts each row with no wood or labels left over from the one before.
        TearDown();
        SetUp();
        StartGame(c.levelCounter);
        Tree* tree = MakeTree(Vector3(5, 0, -2));
        tree->SetGolden(c.golden);
        for (int hit = 1; hit <= 3; ++hit) {
            Hit(tree);
            auto items = Lent("PickableWood");
            ASSERT_EQ(items.size(), static_cast<size_t>(c.woodPerHit * hit));
            // Wood from earlier hits is checked again too. That works because the spawn point, 3
            // above the root, is the same for each hit and no frame runs in between to move the
            // items.
            for (GameObject* item : items)
                ExpectVec(item->transform()->position(), Vector3(5, 3, -2));
        }
        EXPECT_EQ(LabelTexts().size(), 3u);
        for (const std::string& text : LabelTexts())
            EXPECT_EQ(text, "+" + std::to_string(c.woodPerHit));
    }
}

TEST_F(TreeFractureTest, TheLabelRisesFromTheFracture) {
    StartGame(1);
    Tree* tree = MakeTree(Vector3(-3, 0, 1));
    Hit(tree);
    auto labels = Lent("PickupAnimation");
    // Checked before any frame passes, while the label's tween has not yet moved it.
    ASSERT_EQ(labels.size(), 1u);
    // Placed at the fracture (the tree's root here); the label's own tween lifts it later.
    ExpectVec(labels[0]->transform()->position(), tree->treeFracture->transform()->position());
}

TEST_F(TreeFractureTest, TheFirstHitMovesTheForestTutorialToItsSecondCard) {
    GMgr* gm = StartGame(0);
    GameObject* card1 = gm->tutorialCanvas1.Get();
    GameObject* card2 = gm->tutorialCanvas2.Get();
    ASSERT_TRUE(card1->activeSelf()) << "the level load shows the first card on level 0";
    Tree* tree = MakeTree();
    Hit(tree);
    EXPECT_FALSE(card1->activeSelf());
    EXPECT_TRUE(card2->activeSelf());
    // The card is switched on at zero scale within the hit itself, so it never flashes up at full
    // size before growing.
    EXPECT_FLOAT_EQ(card2->transform()->localScale().x, 0);
    Seconds(0.3);
    const float half = card2->transform()->localScale().x;
    // The bounds are wide on purpose: they show that the growth is under way without fixing its
    // easing curve.
    EXPECT_GT(half, 0.1f);
    EXPECT_LT(half, 1.0f);
    Seconds(0.35);
    ExpectVec(card2->transform()->localScale(), Vector3(1));
    // Later hits leave the cards alone.
    card2->transform()->SetLocalScale(Vector3(0.5f));
    // A scale of 0.5 is one the finished animation would not leave behind, so a second start of it
    // would show as a change.
    Hit(tree);
    EXPECT_FALSE(card1->activeSelf());
    ExpectVec(card2->transform()->localScale(), Vector3(0.5f));
}

} // namespace
} // namespace harvesttest
