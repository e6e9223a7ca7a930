#include "ItemsTestSupport.h"

#include "gameplay/items/PickableStackModifier.h"
#include "platform/engine/Types.h"

namespace itemstest {
namespace {

class PickableStackModifierTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        MakePool();
    }
    // A stack laid out by the named modifier type, woken at the given level counter.
    PickableStack* ModifiedStack(const std::string& modifier, int level) {
        Storage::LevelTotal.SetValue(level);
        GameObject* g =
            Build({{"name", "Stack"},
                   {"components", json::array({{{"type", "PickableStack"}},
                                               {{"type", modifier}, {"stack", "@:PickableStack"}}})}});
        Frames(1); // the start hook
        return g->GetComponent<PickableStack>();
    }
};

// The values that depend on the level; the spacings and Y_OFFSET are the same in each case.
struct LayoutCase {
    int level;
    float xOffset, zOffset;
    int maxX, maxZ;
};

TEST_F(PickableStackModifierTest, BothModifiersLayTheStackOutByLevel) {
    // Three columns 0.75 apart from -0.75 lie at -0.75, 0 and 0.75, centred on the stack. Levels 8
    // and 16 keep this largest layout.
    const LayoutCase cases[] = {{0, 0.0f, -0.9f, 1, 6},    {1, -0.35f, -1.0f, 2, 7},
                                {2, -0.35f, -1.0f, 2, 7},  {3, -0.75f, -1.5f, 3, 10},
                                {8, -0.75f, -1.5f, 3, 10}, {16, -0.75f, -1.5f, 3, 10}};
    for (const char* modifier : {"PickableStackModifier", "LumbermillPickableStackModifier"}) {
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(std::string(modifier) + " at level " + std::to_string(c.level));
            // Each case builds a new stack, so no layout carries over from the case before.
            PickableStack* s = ModifiedStack(modifier, c.level);
            EXPECT_FLOAT_EQ(s->X_SPACING, 0.75f);
            EXPECT_FLOAT_EQ(s->Y_SPACING, 0.31f);
            EXPECT_FLOAT_EQ(s->Z_SPACING, 0.31f);
            EXPECT_FLOAT_EQ(s->X_OFFSET, c.xOffset);
            EXPECT_FLOAT_EQ(s->Y_OFFSET, 0.0f);
            EXPECT_FLOAT_EQ(s->Z_OFFSET, c.zOffset);
            EXPECT_EQ(s->MAX_X_ROWS, c.maxX);
            EXPECT_EQ(s->MAX_Z_ROWS, c.maxZ);
        }
    }
}

TEST_F(PickableStackModifierTest, LevelZeroLaysItemsOnePerRowSixDeepThenStartsALayer) {
    PickableStack* s = ModifiedStack("PickableStackModifier", 0);
    std::vector<Pickable*> items;
    for (int i = 0; i < 7; ++i) {
        items.push_back(Spawn(PickableType::WOOD, Vector3(0, 3, 0)));
        s->AddPickable(items.back(), false, false, false, false, 0, 1);
    }
    for (int i = 0; i < 6; ++i)
        ExpectVec(items[static_cast<size_t>(i)]->transform()->localPosition(),
                  Vector3(0, 0, -0.9f + 0.31f * i));
    // With one column and six rows, index 6 is column 0, row 0, layer 1: z returns to -0.9 and y
    // rises by one spacing.
    ExpectVec(items[6]->transform()->localPosition(), Vector3(0, 0.31f, -0.9f));
}

TEST_F(PickableStackModifierTest, ItemsAlreadyOnTheStackMoveToTheNewLayout) {
    Storage::LevelTotal.SetValue(5);
    GameObject* g = Build(
        {{"name", "Stack"},
         {"components", json::array({{{"type", "PickableStack"}},
                                     {{"type", "PickableStackModifier"}, {"stack", "@:PickableStack"}}})}});
    // No frame has run since the build, so the stack still has its default layout and slot 0 is
    // the origin.
    auto* s = g->GetComponent<PickableStack>();
    Pickable* p = Spawn(PickableType::WOOD, Vector3(0));
    s->AddPickable(p, false, false, false, false, 0, 1);
    ExpectVec(p->transform()->localPosition(), Vector3(0));
    // The start hook applies the three-column layout and moves the item already lying in slot 0.
    Frames(1);
    ExpectVec(p->transform()->localPosition(), Vector3(-0.75f, 0, -1.5f));
}

} // namespace
} // namespace itemstest
