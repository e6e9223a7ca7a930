// The price display: one row per price line from the constants' row template, with the icon,
// "collected/required" and the arrow on the last row.
#include "BuildingsTestSupport.h"

#include "framework/constants/Const.h"
#include "gameplay/buildings/UnlockableCanvas.h"

namespace buildingstest {
namespace {

using Orvane::UnlockableCanvas;
using Orvane::UnlockableCanvasEntry;

// The fixture loads a fresh chain for each test, and site and canvas are plain pointers found
// inside it by path, so they hold good only while that chain lives.
class UnlockableCanvasTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        chain = LoadFixture("chain");
        site = FindComponent<Unlockable>(chain, "Site");
        canvas = FindComponent<UnlockableCanvas>(chain, "Site/Locked/Canvas");
    }
    GameObject* chain = nullptr;
    Unlockable* site = nullptr;
    UnlockableCanvas* canvas = nullptr;
};

TEST_F(UnlockableCanvasTest, BuildsOneRowPerLineWithItsIconAmountsAndTheArrowOnTheLastRow) {
    ASSERT_EQ(canvas->unlockable.Get(), site);
    ASSERT_EQ(canvas->entries.size(), 2u);
    const auto* sprites = Orvane::Constants::Const::Sprites();
    // The link runs both ways by index: price line i holds row i as its uiEntry, and canvas entry
    // i is that same row. With two lines, the arrow belongs to index 1 alone.
    for (size_t i = 0; i < 2; ++i) {
        UnlockableCanvasEntry* row = canvas->entries[i].Get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(site->requiredResources[i].uiEntry.Get(), row);
        EXPECT_EQ(row->transform()->parent(), canvas->entriesParent.Get());
        EXPECT_EQ(row->icon->sprite.Get(), sprites->GetPickableSprite(site->requiredResources[i].type).Get());
        EXPECT_EQ(row->arrow->gameObject()->activeSelf(), i == 1);
    }
    EXPECT_EQ(canvas->entries[0]->amountText->text, "0/20");
    EXPECT_EQ(canvas->entries[1]->amountText->text, "0/10");
    EXPECT_NE(canvas->entries[0]->transform()->localPosition().x,
              canvas->entries[1]->transform()->localPosition().x)
        << "rows stand side by side";
}

TEST_F(UnlockableCanvasTest, ADeliveryRewritesItsRowInPlainDecimals) {
    // The row shows the new price only once Initialize has built it again. Delivering 1500 then
    // leaves the line open, and the text must come out as digits alone, without separators or a
    // shortened form.
    site->requiredResources[0].requiredAmount = 12000;
    canvas->Initialize(site);
    site->Deliver(PickableType::WOOD, 1500);
    EXPECT_EQ(site->requiredResources[0].uiEntry->amountText->text, "1500/12000");
}

TEST_F(UnlockableCanvasTest, InitialisingAgainReplacesTheOldRows) {
    // A Ref reads as null once its object is destroyed, which a raw pointer could not show, so the
    // old rows are held this way before they are replaced.
    std::vector<Ref<GameObject>> old;
    for (auto& e : canvas->entries)
        old.emplace_back(e->gameObject());
    // The new corn line starts without a row, and Initialize has to supply it. The arrow must then
    // move from index 1 to index 2.
    site->requiredResources.push_back({PickableType::CORN, 5, 0, nullptr, false});
    canvas->Initialize(site);
    // A frame runs before the children are counted, so the check holds whether the old rows go at
    // once or at the end of the frame.
    Frames();
    EXPECT_EQ(canvas->entries.size(), 3u);
    EXPECT_EQ(canvas->entriesParent->childCount(), 3);
    EXPECT_FALSE(canvas->entries[1]->arrow->gameObject()->activeSelf());
    EXPECT_TRUE(canvas->entries[2]->arrow->gameObject()->activeSelf());
    for (const auto& g : old)
        EXPECT_EQ(g.Get(), nullptr) << "the old rows are gone";
}

TEST_F(UnlockableCanvasTest, TheRowTemplateCarriesItsLabelIconAndArrow) {
    const GameObject* row = Resources::LoadTemplate("templates/UnlockableCanvasEntry");
    const auto* entry = row->GetComponent<UnlockableCanvasEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->amountText.Get() && entry->icon.Get() && entry->arrow.Get());
}

} // namespace
} // namespace buildingstest
