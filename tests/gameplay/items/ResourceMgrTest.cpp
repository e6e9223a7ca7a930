#include "ItemsTestSupport.h"

#include "gameplay/game/GMgr.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/items/ResourcePanelEntry.h"
#include "platform/engine/Types.h"
#include "platform/ui/Graphic.h"

namespace itemstest {
namespace {

using Orvane::ResourceMgr;

class ResourceMgrTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        hud_ = LoadFixture("hud");
        // Asked for after the fixture has loaded, because the manager in the fixture is the
        // instance.
        totals_ = ResourceMgr::Instance().Get();
        ASSERT_NE(totals_, nullptr);
    }
    // Both helpers need the name of a counter that exists in the fixture.
    std::string Label(const std::string& counter) const { return Find<Text>(hud_, counter + "/Count")->text; }
    bool Shown(const std::string& counter) const {
        return hud_->transform()->Find(counter)->gameObject()->activeSelf();
    }

    GameObject* hud_ = nullptr;
    ResourceMgr* totals_ = nullptr;
};

// In the order of the counters on the panel: the counter run test uses the index here as the
// position. Bread has no counter.
const char* const kCounters[] = {"Wood", "Brick", "Corn", "Stone", "Titanium", "Oil", "Iridium"};

TEST_F(ResourceMgrTest, WakesWithTheCountersKindsAtZero) {
    EXPECT_EQ(totals_->Resources.size(), 7u);
    for (const char* c : kCounters)
        EXPECT_EQ(Label(c), "0") << c;
    EXPECT_EQ(totals_->GetResourceCount(PickableType::IRIDIUM), 0);
}

TEST_F(ResourceMgrTest, ClearAllZeroesEveryKindNoneAndBreadIncluded) {
    totals_->AddResource(PickableType::WOOD, 12);
    totals_->ClearAll();
    // A kind without a total also reads as 0, so this loop alone would not show that ClearAll
    // created the missing ones. The size below does, by growing from 7 to 9.
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(totals_->GetResourceCount(static_cast<PickableType>(k)), 0) << k;
    EXPECT_EQ(totals_->Resources.size(), 9u);
    EXPECT_EQ(Label("Wood"), "0");
}

TEST_F(ResourceMgrTest, SpendingIsAddingANegativeAmountAndTheLabelFollows) {
    totals_->AddResource(PickableType::WOOD, 5);
    totals_->AddResource(PickableType::WOOD, -2);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 3);
    EXPECT_EQ(Label("Wood"), "3");
    EXPECT_EQ(Label("Brick"), "0");
}

TEST_F(ResourceMgrTest, TotalsMayGoBelowZeroAndShowTheirSign) {
    totals_->AddResource(PickableType::OIL, 1);
    // Spending is not checked against the total: 1 - 5 leaves -4 and is not held at zero.
    totals_->AddResource(PickableType::OIL, -5);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::OIL), -4);
    EXPECT_EQ(Label("Oil"), "-4");
    // -4 is less than 0, so even asking for nothing fails.
    EXPECT_FALSE(totals_->HasResource(PickableType::OIL, 0));
}

TEST_F(ResourceMgrTest, HasResourceAsksForAtLeastTheAmount) {
    EXPECT_TRUE(totals_->HasResource(PickableType::CORN, 0));
    EXPECT_FALSE(totals_->HasResource(PickableType::CORN, 1));
    totals_->SetResource(PickableType::CORN, 7);
    // The bound is inclusive: exactly 7 is enough for 7.
    EXPECT_TRUE(totals_->HasResource(PickableType::CORN, 7));
    EXPECT_FALSE(totals_->HasResource(PickableType::CORN, 8));
}

TEST_F(ResourceMgrTest, LabelsShowEveryDigitWithoutSeparatorOrSuffix) {
    const std::pair<int, const char*> cases[] = {{12345, "12345"}, {60000, "60000"}, {1000000, "1000000"}};
    for (auto [amount, text] : cases) {
        totals_->SetResource(PickableType::STONE, amount);
        EXPECT_EQ(Label("Stone"), text);
    }
}

TEST_F(ResourceMgrTest, KindWithoutTotalIsReportedAndChangesNothing) {
    LogCapture log;
    totals_->AddResource(PickableType::BREAD, 3);
    // A missing total is not the same as a zero one: CORN at 0 does have 0, BREAD without a total
    // does not.
    EXPECT_FALSE(totals_->HasResource(PickableType::BREAD, 0));
    EXPECT_EQ(totals_->GetResourceCount(PickableType::BREAD), 0);
    // Neither adding nor asking may create the entry as a side effect.
    EXPECT_FALSE(totals_->Resources.contains(PickableType::BREAD));
    // One report each from AddResource, HasResource and GetResourceCount.
    EXPECT_EQ(log.Count("no total for BREAD"), 3u);
    // After the level load's clearing every kind is there.
    totals_->ClearAll();
    totals_->AddResource(PickableType::BREAD, 3);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::BREAD), 3);
}

TEST_F(ResourceMgrTest, CounterRunFollowsTheLevelCounter) {
    struct Case {
        int level;
        int first, count;
    };
    // Up to level 7 the run starts at Wood, from 8 on at Stone. Level 9 has first 3 and count 2,
    // so Stone and Titanium show; from 14 the run reaches the last counter, Iridium.
    const Case cases[] = {{0, 0, 1}, {1, 0, 2},  {2, 0, 2},  {3, 0, 3},  {7, 0, 3},  {8, 3, 1},
                          {9, 3, 2}, {10, 3, 2}, {11, 3, 3}, {13, 3, 3}, {14, 3, 4}, {16, 3, 4}};
    for (const Case& c : cases) {
        // Stored before the event is raised, because the run is worked out from it when the event
        // arrives.
        Storage::LevelTotal.SetValue(c.level);
        Orvane::GMgr::OnLevelLoaded.Raise();
        // Hidden counters are checked as well as shown ones. The same panel serves all cases, so
        // the counters of the level before must be switched off again.
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(Shown(kCounters[b]), b >= c.first && b < c.first + c.count)
                << "level " << c.level << ", counter " << kCounters[b];
    }
}

TEST_F(ResourceMgrTest, SecondCounterOfAKindStopsTheSetUpBeforeTheLabels) {
    // Capturing has to begin before Build, since the report is made while the new manager wakes.
    LogCapture log;
    // The entries are listed in the order A, B, C, so the repeated WOOD at B comes before CORN.
    json twice = {{"name", "Hud2"},
                  {"components",
                   json::array({{{"type", "ResourceMgr"},
                                 {"entries", json::array({"@A:ResourcePanelEntry", "@B:ResourcePanelEntry",
                                                          "@C:ResourcePanelEntry"})}}})},
                  {"children", json::array()}};
    for (auto [name, kind] : {std::pair{"A", "WOOD"}, std::pair{"B", "WOOD"}, std::pair{"C", "CORN"}})
        twice["children"].push_back(
            {{"name", name},
             {"components", json::array({{{"type", "ResourcePanelEntry"},
                                          {"Type", kind},
                                          {"countText", std::string("@") + name + "/Count:Text"}}})},
             {"children",
              json::array(
                  {{{"name", "Count"}, {"components", json::array({{{"type", "Text"}, {"text", "?"}}})}}})}});
    // A second manager is doomed to go at the end of the frame, but its own set-up still runs.
    GameObject* hud = Build(twice);
    EXPECT_EQ(log.Count("two counters show WOOD"), 1u);
    // No frame has run since the build, so the second manager can still be read.
    auto* mgr = hud->GetComponent<ResourceMgr>();
    // The set-up stopped at B and never got to C.
    EXPECT_FALSE(mgr->Resources.contains(PickableType::CORN));
    // Labels are written after all the totals are made, so the text from the description is still
    // there.
    EXPECT_EQ(Find<Text>(hud, "A/Count")->text, "?");
}

} // namespace
} // namespace itemstest
