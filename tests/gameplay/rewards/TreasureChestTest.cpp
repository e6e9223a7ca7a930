// The treasure chest: its rewards sized from what the boat is still owed, its packets, the flight
// in and the landing, the panel and the pay-out after the video.
#include "tests/gameplay/buildings/BuildingsTestSupport.h"

#include <numeric>

#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/rewards/RewardsTypes.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/physics/Collider.h"

namespace buildingstest {
namespace {

using Orvane::Pickable;
using Orvane::TreasureChest;
using Orvane::UnlockableBoat;
using Reward = TreasureChest::TreasureChestReward;

// Derives AllCollected from the two amounts, so a case can't contradict itself: 40 of 100 is an
// open line that owes 60, and 30 of 30 is a completed one.
Unlockable::Resource Line(PickableType type, int required, int collected) {
    Unlockable::Resource line;
    line.type = type;
    line.requiredAmount = required;
    line.collectedAmount = collected;
    line.AllCollected = collected >= required;
    return line;
}

TEST(TreasureChestSizing, EachOpenLineGivesAShareOfWhatIsOwed) {
    struct Case {
        const char* what;
        std::vector<Unlockable::Resource> lines;
        float f;
        std::vector<std::pair<PickableType, int>> expected;
        // How often the share source must be called: once for each open line, even when its reward
        // comes out as nothing, and not at all for a completed one.
        int draws;
    };
    const std::vector<Case> cases = {
        {"100 with 40 paid, smallest share",
         {Line(PickableType::WOOD, 100, 40)},
         0.2f,
         {{PickableType::WOOD, 12}},
         1},
        {"100 with 40 paid, largest share",
         {Line(PickableType::WOOD, 100, 40)},
         0.4f,
         {{PickableType::WOOD, 24}},
         1},
        {"short by 2 is never rewarded", {Line(PickableType::BRICK, 50, 48)}, 0.4f, {}, 1},
        {"a completed line is skipped without a draw",
         {Line(PickableType::WOOD, 30, 30), Line(PickableType::CORN, 20, 0)},
         0.3f,
         {{PickableType::CORN, 6}},
         1},
        {"the boat's order is kept",
         {Line(PickableType::STONE, 200, 0), Line(PickableType::OIL, 10, 0),
          Line(PickableType::IRIDIUM, 50, 10)},
         0.25f,
         {{PickableType::STONE, 50}, {PickableType::OIL, 2}, {PickableType::IRIDIUM, 10}},
         3},
        {"a paid boat yields no rewards", {Line(PickableType::WOOD, 80, 80)}, 0.4f, {}, 0},
    };
    for (const Case& c : cases) {
        int draws = 0;
        // Stands in for the random source: a fixed share makes the amounts exact, and the counter
        // reveals a draw wasted on a completed line.
        auto rewards = TreasureChest::SizeRewards(c.lines, [&] {
            ++draws;
            return c.f;
        });
        std::vector<std::pair<PickableType, int>> got;
        for (const Reward& r : rewards)
            got.emplace_back(r.pickableType, r.amount);
        // Comparing whole vectors also checks the order, which a sum or a set would miss.
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(draws, c.draws) << c.what;
    }
}

// The packet weight depends on what is left, not on the whole reward. 600 goes 2 x 50 down to 500,
// 15 x 20 down to 200, 22 x 8 down to 24, 7 x 2 down to 10, then ten single units. 11 needs just
// one packet of 2 before it reaches the single units.
TEST(TreasureChestPackets, PacketsAddUpToTheRewardAndShrinkAsItRunsOut) {
    struct Case {
        int amount;
        // (weight, count) in the order paid
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases = {
        {600, {{50, 2}, {20, 15}, {8, 22}, {2, 7}, {1, 10}}},
        {1, {{1, 1}}},
        {11, {{2, 1}, {1, 9}}},
        {30, {{2, 10}, {1, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> expected;
        // Spreads each run into single packets, so both the weights and their order are compared.
        for (auto [w, n] : c.runs)
            expected.insert(expected.end(), static_cast<size_t>(n), w);
        const std::vector<int32_t> got = TreasureChest::Packets(c.amount);
        EXPECT_EQ(got, expected) << c.amount;
        EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), c.amount) << c.amount;
    }
    // A huge reward stops after its 1,001st packet; what is left is not paid.
    const std::vector<int32_t> capped = TreasureChest::Packets(100000);
    EXPECT_EQ(capped.size(), 1001u);
    // With 100,000 owed the remainder stays far above 500, so the packets all weigh 50: 1,001 x 50
    // = 50,050.
    EXPECT_EQ(std::accumulate(capped.begin(), capped.end(), 0), 50050);
}

class TreasureChestTest : public BuildingsTest {
protected:
    void RegisterTypes() override {
        // The base types come first, as the level fixture and its boat are built from them; the
        // chest's own types are added on top.
        BuildingsTest::RegisterTypes();
        Orvane::RegisterRewardsTypes();
    }
    // A running game on `levelCounter` with the buildings' level fixture (its boat owes the given
    // lines), flat walkable ground from x -10 to 10 and z -10 to 10 at y 0, a pool and the player.
    void Load(int levelCounter, std::vector<Unlockable::Resource> owed) {
        game = MakeGameManager(/*running=*/true, levelCounter);
        MakeTotals();
        MakePool();
        nav = Build(
            {{"name", "Nav"},
             {"components", json::array({{{"type", "NavMeshSurface"}}})},
             {"children", json::array({{{"name", "Ground"},
                                        {"transform", {{"scale", {20, 1, 20}}}},
                                        {"components",
                                         json::array({{{"type", "NavMeshModifier"}, {"walkable", true}},
                                                      {{"type", "MeshRenderer"}, {"mesh", "Plane"}}})}}})}});
        // The mesh must be baked before a chest is made, because the chest looks for its landing
        // point on it.
        nav->GetComponent<NavMeshSurface>()->BuildNavMesh();
        level = LoadFixture("level");
        game->currentLevel = level->GetComponent<Level>();
        boat = FindComponent<UnlockableBoat>(level, "Shore/Boat");
        // Replaces the fixture's own lines. This has to happen before Make, which sizes the
        // rewards from these lines as it creates the chest.
        boat->requiredResources = std::move(owed);
        MakePlayer();
        Frames();
    }
    // Flies a chest from `from` to `to` under the level and keeps it in `chest` for the helpers.
    // Call Load first, since it needs the level.
    TreasureChest* Make(Vector3 from, Vector3 to) {
        chest = GMgr::MakeTreasureChest(level->transform(), from, to);
        return chest;
    }
    // The items lent out of the pool and not yet collected: (kind, weight) summed by kind.
    std::map<PickableType, int> ItemsOut() const {
        std::map<PickableType, int> out;
        // Adds up weights rather than counting items, since 30 units arrive as 20 packets.
        // Inactive items are left out.
        for (GameObject* g : Engine::LiveObjects())
            if (auto* item = g->GetComponent<Pickable>(); item && g->activeInHierarchy())
                out[item->Type] += item->Weight();
        return out;
    }
    void StandAtChest() {
        AvatarTransform()->SetPosition(chest->transform()->position());
        // The overlap with the chest's zone is found by physics steps inside the frames, so moving
        // the player is not enough by itself.
        Frames(2);
    }
    // One axis stands for the whole panel: 0 is closed and 1 is fully open.
    float PanelScale() const { return chest->rewardsCanvas->transform()->localScale().x; }

    GMgr* game = nullptr;
    GameObject* nav = nullptr;
    GameObject* level = nullptr;
    UnlockableBoat* boat = nullptr;
    // Not an owning pointer: it dangles once the chest has destroyed itself, so tests that run
    // past that moment watch a Ref to its object instead.
    TreasureChest* chest = nullptr;
};

// Follows one chest along its timeline: still in the air at 0.5 s, landed by 1.05 s, at full size
// by 1.55 s, and only then visited by the player.
TEST_F(TreasureChestTest, TheChestFliesInLandsOnTheGroundAndOpensItsPanelToThePlayer) {
    Load(1, {Line(PickableType::WOOD, 100, 40), Line(PickableType::BRICK, 20, 20)});
    ASSERT_NE(Make({-3, 0, 2}, {-2.6f, 0, 2.3f}), nullptr);
    ASSERT_EQ(chest->rewards.size(), 1u) << "the paid brick line gives nothing";
    // The share is really random here, so only its bounds can be checked: 60 owed x 0.2 = 12 and
    // 60 x 0.4 = 24.
    EXPECT_GE(chest->rewards[0].amount, 12);
    EXPECT_LE(chest->rewards[0].amount, 24);
    ASSERT_EQ(chest->canvasEntries.size(), 1u);
    EXPECT_EQ(chest->canvasEntries[0]->amountText->text, std::to_string(chest->rewards[0].amount));
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_SPAWN 1 1"), 1u);
    // The chest starts at scale zero and grows, and its zone stays off, so the player can't open
    // the panel before the landing.
    EXPECT_FLOAT_EQ(chest->transform()->localScale().x, 0.0f);
    EXPECT_FALSE(chest->playerTrigger->enabled());

    Seconds(0.5);
    EXPECT_GT(chest->transform()->position().y, -1.6f + 0.5f) << "the hop rises above the ground";
    EXPECT_FALSE(chest->playerTrigger->enabled()) << "the zone waits for the landing";
    EXPECT_TRUE(chest->currentPS->isEmitting());
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_POP 1 1"), 0u);

    Seconds(0.55);
    // The landing takes x and z from the target but not its height: both the target and the mesh
    // lie at y 0, yet the chest comes to rest at -1.6.
    const Vector3 landed = chest->transform()->position();
    EXPECT_NEAR(landed.x, -2.6f, 1e-3f);
    EXPECT_NEAR(landed.z, 2.3f, 1e-3f);
    EXPECT_NEAR(landed.y, -1.6f, 1e-3f) << "the forest's ground";
    EXPECT_TRUE(chest->playerTrigger->enabled());
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_POP 1 1"), 1u);
    EXPECT_EQ(chest->burstPS->particleCount(), 15);
    Seconds(0.5);
    EXPECT_NEAR(chest->transform()->localScale().x, 1.0f, 1e-3f);

    EXPECT_FLOAT_EQ(PanelScale(), 0.0f);
    StandAtChest();
    Seconds(0.5);
    EXPECT_NEAR(PanelScale(), 1.0f, 1e-3f);
    // Puts the player well outside the zone, so that leaving it closes the panel again.
    AvatarTransform()->SetPosition(Vector3(0, 0, -20));
    Seconds(0.3);
    EXPECT_NEAR(PanelScale(), 0.0f, 1e-3f);
}

// The target x of 30 lies 20 beyond the mesh's edge at 10. The nearest point keeps z near 1 and
// pulls x back to just inside the edge.
TEST_F(TreasureChestTest, ALandingPointOffTheMeshLandsAtTheNearestPointOnIt) {
    for (int L : {1, 9}) {
        Load(L, {Line(PickableType::WOOD, 100, 0)});
        Make({8, 0, 0}, {30, 0, 1});
        Seconds(1.1);
        const Vector3 landed = chest->transform()->position();
        EXPECT_GT(landed.x, 9.0f) << "the mesh's edge, less the walker's radius";
        EXPECT_LT(landed.x, 10.0f);
        EXPECT_NEAR(landed.z, 1.0f, 0.25f);
        // The ground height depends on the level counter. Only 1 and 9 are run, so the 8 here
        // merely tells those two apart and is not a tested boundary.
        EXPECT_NEAR(landed.y, L < 8 ? -1.6f : -2.7f, 1e-3f);
        // Each pass loads a whole game, so the last one has to be cleared before the next Load.
        ClearWorld();
    }
}

// T in the notes below is the moment the chest opens, 0.4 s after the reward arrives. The waits
// add up along that timeline, so changing one shifts the later checks.
TEST_F(TreasureChestTest, OnADesktopTheButtonPaysPacketsWorthTheRewardsThenTheChestGoes) {
    Load(2, {Line(PickableType::WOOD, 300, 0), Line(PickableType::BRICK, 100, 0),
             Line(PickableType::CORN, 100, 0)});
    Make({0, 0, 0}, {0, 0, 0});
    Seconds(1.2);
    // Three rewards of 30 units: 20 packets each, side by side.
    chest->rewards = {{PickableType::WOOD, 30}, {PickableType::BRICK, 30}, {PickableType::CORN, 30}};
    // Drops what was recorded during the flight and landing, so the counts below belong to the
    // pay-out alone.
    requests.clear();
    chest->OnOpenClicked();
    EXPECT_EQ(CountRequests("rewarded video 0"), 1u);
    Seconds(0.15);
    EXPECT_FALSE(chest->rewardsCanvas->activeSelf());
    EXPECT_FALSE(chest->playerTrigger->enabled());
    EXPECT_TRUE(ItemsOut().empty()) << "the chest waits 0.4 s before it opens";
    Seconds(0.27); // T is 0.4 s after the reward
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_OPEN 1 1"), 1u);
    // Packets leave 0.03 s apart, so the twentieth comes after 19 gaps, or 0.57 s. Paying the
    // three rewards one after another would take about 1.8 s and fail the check below.
    Seconds(0.6); // T + 0.57 is the last packet
    EXPECT_EQ(ItemsOut(),
              (std::map<PickableType, int>{
                  {PickableType::WOOD, 30}, {PickableType::BRICK, 30}, {PickableType::CORN, 30}}));
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_AD 1 1"), 1u);
    // Taken while the chest still exists, to observe its destruction without touching the raw
    // pointer afterwards.
    Ref<GameObject> alive(chest->gameObject());
    // The chest shrinks at T + 0.03 x 60 + 1.0 = T + 2.8 s and is gone at T + 3.2 s.
    Seconds(1.9); // T + 2.5
    EXPECT_NEAR(chest->transform()->localScale().x, 1.0f, 1e-3f);
    // An in-back ease first swells past full size before it shrinks, so a check early in the tween
    // could find a scale above 1.
    Seconds(0.6); // T + 3.1, three quarters into the in-back shrink
    EXPECT_LT(chest->transform()->localScale().x, 0.9f);
    Seconds(0.2);
    EXPECT_FALSE(alive.Get());
}

TEST_F(TreasureChestTest, AChestWithoutRewardsStillAsksAndGoesAfterASecond) {
    // Owes 2, and even the largest share gives 0.8, which rounds down to no reward.
    Load(3, {Line(PickableType::WOOD, 50, 48)});
    Make({0, 0, 0}, {0, 0, 0});
    Seconds(1.2);
    ASSERT_TRUE(chest->rewards.empty());
    EXPECT_TRUE(chest->canvasEntries.empty());
    Ref<GameObject> alive(chest->gameObject());
    chest->OnOpenClicked();
    EXPECT_EQ(CountRequests("rewarded video 0"), 1u);
    // The first 0.4 s leads up to T. With no packets to wait for, the shrink starts at T + 1.0 s
    // and takes 0.4 s, so T + 1.35 s is just before the end.
    Seconds(0.4 + 1.35);
    EXPECT_TRUE(alive.Get()) << "destroyed at T + 1.4";
    Seconds(0.1);
    EXPECT_FALSE(alive.Get());
    EXPECT_TRUE(ItemsOut().empty());
}

TEST_F(TreasureChestTest, OnAPhoneAVideoThatDoesNotPayLeavesTheChestReady) {
    // The platform decides how the video request is answered: here it is recorded, but no reward
    // follows by itself.
    Application::platform = "Android";
    Load(1, {Line(PickableType::WOOD, 100, 0)});
    Make({0, 0, 0}, {0, 0, 0});
    Seconds(1.2);
    chest->OnOpenClicked();
    // Much longer than the 0.4 s a paid chest waits before it opens, so a pay-out started by
    // mistake would show.
    Seconds(2);
    EXPECT_EQ(CountRequests("rewarded video 0"), 1u);
    EXPECT_FALSE(chest->PayingOut());
    EXPECT_TRUE(chest->rewardsCanvas->activeSelf());
    EXPECT_TRUE(chest->playerTrigger->enabled());
    EXPECT_TRUE(ItemsOut().empty());
    // The next try pays once, however often the reward arrives.
    chest->FinishChest();
    chest->FinishChest();
    // Long enough for the largest reward: 100 x 0.4 = 40 units make 19 packets (2 of 8, 7 of 2, 10
    // of 1), the last one leaving at 0.4 + 18 x 0.03 = 0.94 s.
    Seconds(1);
    // A second pay-out would show here as twice the amount.
    EXPECT_EQ(ItemsOut()[PickableType::WOOD], chest->rewards[0].amount);
}

TEST_F(TreasureChestTest, AHandPlacedChestSnapsToTheGroundAndLandsQuietlyAfterATenthOfASecond) {
    Load(1, {Line(PickableType::WOOD, 100, 0)});
    GameObject* placed =
        FromTemplate("templates/TreasureChest", {{"", {{"TreasureChest", {{"ManualSpawn", true}}}}}});
    // Moved before the first frame, because the start hook takes the chest's position from here: x
    // stays 2 while y drops from 5 to the ground.
    placed->transform()->SetPosition(Vector3(2, 5, 3));
    chest = placed->GetComponent<TreasureChest>();
    Frames(1); // its start hook initialises it in place
    EXPECT_NEAR(placed->transform()->position().y, -1.6f, 1e-3f);
    EXPECT_NEAR(placed->transform()->position().x, 2.0f, 1e-3f);
    // A flown chest needs about a second before its zone turns on; this one has no flight to wait
    // for.
    Seconds(0.12);
    EXPECT_TRUE(chest->playerTrigger->enabled());
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_SPAWN 1 1"), 0u);
    EXPECT_EQ(CountRequests("sound TREASURE_CHEST_POP 1 1"), 0u);
    EXPECT_EQ(chest->burstPS->particleCount(), 0);
}

} // namespace
} // namespace buildingstest
