// A forest level's trees: how many stand at the start, the golden ones, the extra golden tree of
// a reward, and the once-a-second return of felled trees.
#include <set>

#include "HarvestTestSupport.h"

namespace harvesttest {
namespace {

class TreeSegmentTest : public HarvestTest {
protected:
    // A segment that has stood its trees (its first frame has run).
    static TreeSegment* StartSegment(int slots, float respawnInterval = 3) {
        auto* segment = MakeSegment("TreeSegment", slots, respawnInterval)->GetComponent<TreeSegment>();
        Frames(1);
        return segment;
    }
    static int Occupied(const TreeSegment& segment) {
        int n = 0;
        for (auto& slot : segment.waypoints)
            n += slot->IsOccupied() ? 1 : 0;
        return n;
    }
    static void Fell(Tree* tree) {
        for (int i = 0; i < 3; ++i)
            tree->treeFracture->Damage(nullptr);
    }
};

TEST_F(TreeSegmentTest, TheLevelStartsWithPlainTreesByLevelCounterAndTier) {
    // 3 L + 2 on tier 0 (counters 0-2), 3 L - 4 on tier 1 (3-4), 3 L - 10 on tier 2 (5-7).
    const int asked[] = {2, 5, 8, 5, 8, 5, 8, 11};
    for (int level = 0; level < 8; ++level) {
        SCOPED_TRACE("level counter " + std::to_string(level));
        TearDown();
        SetUp();
        GMgr* gm = StartGame(level);
        TreeSegment* segment = StartSegment(40);
        ASSERT_EQ(segment->trees.size(), static_cast<size_t>(asked[level]));
        EXPECT_EQ(Occupied(*segment), asked[level]);
        std::set<TreeWaypoint*> slots;
        for (auto& tree : segment->trees) {
            EXPECT_EQ(tree->transform()->parent(), segment->transform());
            EXPECT_EQ(tree->Level(), gm->TreeLevel());
            EXPECT_FALSE(tree->IsGolden());
            EXPECT_FALSE(tree->goldenPS->isPlaying());
            EXPECT_FALSE(tree->IsDead());
            slots.insert(tree->Waypoint.Get());
            ExpectVec(tree->transform()->position(), tree->Waypoint->transform()->position());
        }
        EXPECT_EQ(slots.size(), segment->trees.size()) << "one tree per slot";
    }
}

TEST_F(TreeSegmentTest, TreesBeyondTheFreeSlotsAreSkipped) {
    StartGame(7);
    TreeSegment* segment = StartSegment(4);
    // 11 asked for 4 slots; every draw that finds no free slot skips its tree.
    EXPECT_LE(segment->trees.size(), 4u);
    EXPECT_GE(segment->trees.size(), 3u);
    EXPECT_EQ(Occupied(*segment), static_cast<int>(segment->trees.size()));
}

TEST_F(TreeSegmentTest, TheEarnedGoldenTreesStandAfterThePlainOnes) {
    StartGame(3, 2);
    TreeSegment* segment = StartSegment(40);
    ASSERT_EQ(segment->trees.size(), 7u);
    for (size_t i = 0; i < segment->trees.size(); ++i) {
        Tree* tree = segment->trees[i].Get();
        EXPECT_EQ(tree->IsGolden(), i >= 5) << "tree " << i;
        EXPECT_EQ(tree->goldenPS->isPlaying(), i >= 5) << "tree " << i;
        const std::string expected = i >= 5 ? "golden" : "pine_1";
        EXPECT_EQ(tree->greenWoods[0]->meshRenderer->sharedMaterial()->name, expected) << "tree " << i;
    }
}

TEST_F(TreeSegmentTest, AnExtraTreeRewardStandsAGoldenTreeAndRemembersIt) {
    StartGame(1);
    TreeSegment* segment = StartSegment(20);
    ASSERT_EQ(segment->trees.size(), 5u);
    EXPECT_EQ(segment->lastAddedTree.Get(), nullptr);
    GMgr::OnExtraTreeAdded.Raise();
    ASSERT_EQ(segment->trees.size(), 6u);
    Tree* added = segment->trees.back().Get();
    EXPECT_EQ(segment->lastAddedTree.Get(), added);
    EXPECT_TRUE(added->IsGolden());
    EXPECT_TRUE(added->goldenPS->isPlaying());
    EXPECT_EQ(added->Level(), 0);
    EXPECT_TRUE(added->Waypoint->IsOccupied());

    // Every slot taken: the next grant makes nothing and the last added tree stays.
    for (auto& slot : segment->waypoints)
        slot->SetIsOccupied(true);
    GMgr::OnExtraTreeAdded.Raise();
    EXPECT_EQ(segment->trees.size(), 6u);
    EXPECT_EQ(segment->lastAddedTree.Get(), added);
}

TEST_F(TreeSegmentTest, TheRewardHandlerIsHeldOnceAndGoesWithTheSegment) {
    StartGame(1);
    const size_t before = GMgr::OnExtraTreeAdded.Count();
    TreeSegment* segment = StartSegment(10);
    EXPECT_EQ(GMgr::OnExtraTreeAdded.Count(), before + 1);
    Destroy(segment->gameObject());
    Frames(1);
    EXPECT_EQ(GMgr::OnExtraTreeAdded.Count(), before);
    GMgr::OnExtraTreeAdded.Raise();
}

struct RespawnCase {
    bool goldenAxe;
    float respawnInterval;
    float delay, spacing;
};

TEST_F(TreeSegmentTest, FelledTreesReturnAtTheFirstScanAfterTheirDelayAndSpacing) {
    // Without the golden axe: RespawnInterval + 0.5 i; with it: 0.4 + 0.1 i (i: the list index).
    // The trees fall at several moments between two scans, so each due time lands on both sides
    // of some scan.
    const RespawnCase cases[] = {{false, 3, 3, 0.5f}, {false, 5, 5, 0.5f}, {true, 3, 0.4f, 0.1f}};
    for (const RespawnCase& c : cases) {
        for (double offset : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            SCOPED_TRACE(
                (c.goldenAxe ? std::string("golden axe") : "interval " + std::to_string(c.respawnInterval)) +
                ", felled " + std::to_string(offset) + " s after a scan");
            TearDown();
            SetUp();
            GMgr* gm = StartGame(1);
            gm->GoldenAxeActive = c.goldenAxe;
            TreeSegment* segment = StartSegment(30, c.respawnInterval);
            ASSERT_EQ(segment->trees.size(), 5u);
            Seconds(offset);
            const float fellAt = Time::time();
            for (int i : {1, 3})
                Fell(segment->trees[static_cast<size_t>(i)].Get());
            std::vector<float> scans;
            float back[5] = {-1, -1, -1, -1, -1};
            float lastCheck = segment->nextRespawnCheck;
            for (int f = 0; f < 60 * 8; ++f) {
                Frames(1);
                if (segment->nextRespawnCheck != lastCheck) {
                    lastCheck = segment->nextRespawnCheck;
                    scans.push_back(lastCheck - 1);
                }
                for (int i : {1, 3})
                    if (back[i] < 0 && !segment->trees[static_cast<size_t>(i)]->IsDead())
                        back[i] = Time::time();
            }
            for (int i : {1, 3}) {
                const float due = fellAt + c.delay + c.spacing * static_cast<float>(i);
                float expected = -1;
                for (float scan : scans)
                    if (scan > due) {
                        expected = scan;
                        break;
                    }
                EXPECT_NEAR(back[i], expected, 1e-3f) << "tree " << i << " due at " << due;
            }
            // One scan a second (the first frame past each second's mark).
            for (size_t k = 1; k < scans.size(); ++k)
                EXPECT_NEAR(scans[k] - scans[k - 1], 1.0f, 1.5f / 60);
        }
    }
}

TEST_F(TreeSegmentTest, AFelledTreeWaitsWhileNoFreeSlotIsDrawn) {
    StartGame(0);
    TreeSegment* segment = StartSegment(3);
    ASSERT_FALSE(segment->trees.empty());
    Tree* tree = segment->trees[0].Get();
    TreeWaypoint* slot = tree->Waypoint.Get();
    Fell(tree);
    // Something else stands on every slot now.
    for (auto& s : segment->waypoints)
        s->SetIsOccupied(true);
    Seconds(6);
    EXPECT_TRUE(tree->IsDead());
    // One slot frees up; a later scan draws it (each scan misses it with chance (2/3)^3).
    slot->SetIsOccupied(false);
    for (int i = 0; i < 12 && tree->IsDead(); ++i)
        Seconds(1);
    EXPECT_FALSE(tree->IsDead());
    EXPECT_EQ(tree->Waypoint.Get(), slot);
    EXPECT_EQ(tree->treeFracture->Index(), 0);
}

} // namespace
} // namespace harvesttest
