#include "ItemsTestSupport.h"

#include "gameplay/items/PickablePile.h"

namespace itemstest {
namespace {

using Orvane::PickablePile;

class PickablePileTest : public ItemsTest {};

TEST_F(PickablePileTest, StartingPileSizeFollowsTheLevelCounter) {
    // The last two: counters whose 100-fold leaves 32 bits.
    const std::pair<int, int> cases[] = {{0, 0},    {1, 20},   {2, 40}, {3, 80},         {4, 160},
                                         {5, 250},  {7, 250},  {8, 0},  {9, 20},         {12, 160},
                                         {13, 250}, {15, 250}, {16, 0}, {17, 120},       {18, 240},
                                         {19, 250}, {24, 250}, {-1, 0}, {21474837, 250}, {2147483647, 250}};
    for (auto [level, count] : cases)
        EXPECT_EQ(PickablePile::StartingPileCount(level), count) << "level " << level;
}

} // namespace
} // namespace itemstest
