// A mine level's stones: how many stand at the start and with which tier, the golden ones, the
// extra golden stone of a reward, and the once-a-second return of broken stones.
#include <tuple>

#include "HarvestTestSupport.h"

namespace harvesttest {
namespace {

class StoneSegmentTest : public HarvestTest {
protected:
    static StoneSegment* StartSegment(int slots, float respawnInterval = 3) {
        auto* segment = MakeSegment("StoneSegment", slots, respawnInterval)->GetComponent<StoneSegment>();
        Frames(1);
        return segment;
    }
};

TEST_F(StoneSegmentTest, TheLevelStartsWithPlainStonesByLevelCounterUpToTen) {
    // The smaller of L - 4 and 10; the tier by the mine's own run of tiers.
    const std::tuple<int, int, int> cases[] = {{8, 4, 0},  {9, 5, 0},  {10, 6, 0},  {11, 7, 1},
                                               {12, 8, 1}, {13, 9, 2}, {14, 10, 2}, {20, 10, 2}};
    for (const auto& [level, asked, tier] : cases) {
        SCOPED_TRACE("level counter " + std::to_string(level));
        TearDown();
        SetUp();
        StartGame(level);
        StoneSegment* segment = StartSegment(40);
        ASSERT_EQ(segment->stones.size(), static_cast<size_t>(asked));
        for (auto& stone : segment->stones) {
            EXPECT_EQ(stone->transform()->parent(), segment->transform());
            EXPECT_EQ(stone->Level(), tier);
            EXPECT_FALSE(stone->IsGolden());
            EXPECT_TRUE(stone->Waypoint->IsOccupied());
            EXPECT_EQ(stone->HP, 5);
            ExpectVec(stone->transform()->position(), stone->Waypoint->transform()->position());
        }
    }
}

TEST_F(StoneSegmentTest, TheEarnedGoldenStonesStandAfterThePlainOnes) {
    StartGame(9, 3);
    StoneSegment* segment = StartSegment(40);
    ASSERT_EQ(segment->stones.size(), 8u);
    for (size_t i = 0; i < segment->stones.size(); ++i) {
        EXPECT_EQ(segment->stones[i]->IsGolden(), i >= 5) << "stone " << i;
        EXPECT_EQ(segment->stones[i]->goldenPS->isPlaying(), i >= 5) << "stone " << i;
    }
}

TEST_F(StoneSegmentTest, AnExtraStoneRewardStandsAGoldenStoneAndRemembersIt) {
    StartGame(9);
    StoneSegment* segment = StartSegment(20);
    ASSERT_EQ(segment->stones.size(), 5u);
    GMgr::OnExtraTreeAdded.Raise();
    ASSERT_EQ(segment->stones.size(), 6u);
    Stone* added = segment->stones.back().Get();
    EXPECT_EQ(segment->lastAddedStone.Get(), added);
    EXPECT_TRUE(added->IsGolden());
    for (auto& slot : segment->waypoints)
        slot->SetIsOccupied(true);
    GMgr::OnExtraTreeAdded.Raise();
    EXPECT_EQ(segment->stones.size(), 6u);
    EXPECT_EQ(segment->lastAddedStone.Get(), added);
}

TEST_F(StoneSegmentTest, BrokenStonesReturnSoonerWithTheGoldenAxe) {
    // Stone 2 broken at once: back after 3 + 0.5 x 2 = 4 s, or 0.4 + 0.1 x 2 = 0.6 s with the
    // golden axe, at the next once-a-second scan; it pops in and can be hit again 0.8 s later.
    for (bool goldenAxe : {false, true}) {
        SCOPED_TRACE(goldenAxe ? "golden axe" : "plain axe");
        TearDown();
        SetUp();
        GMgr* gm = StartGame(9);
        gm->GoldenAxeActive = goldenAxe;
        StoneSegment* segment = StartSegment(30);
        Stone* stone = segment->stones[2].Get();
        Seconds(1);
        stone->Damage(5);
        const float brokeAt = Time::time();
        while (stone->IsDead() && Time::time() < brokeAt + 8)
            Frames(1);
        const float back = Time::time() - brokeAt;
        const float due = goldenAxe ? 0.6f : 4.0f;
        EXPECT_GT(back, due);
        EXPECT_LE(back, due + 1.0f + 1.0f / 60);
        EXPECT_EQ(stone->HP, 5);
        EXPECT_FALSE(stone->playerAttackCollider->enabled());
        Seconds(0.85);
        EXPECT_TRUE(stone->playerAttackCollider->enabled());
    }
}

TEST_F(StoneSegmentTest, TheRewardHandlerGoesWithTheSegment) {
    StartGame(9);
    const size_t before = GMgr::OnExtraTreeAdded.Count();
    StoneSegment* segment = StartSegment(10);
    EXPECT_EQ(GMgr::OnExtraTreeAdded.Count(), before + 1);
    Destroy(segment->gameObject());
    Frames(1);
    EXPECT_EQ(GMgr::OnExtraTreeAdded.Count(), before);
}

} // namespace
} // namespace harvesttest
