#include "gameplay/items/PickableStackModifier.h"

#include "framework/persistence/Storage.h"
#include "gameplay/items/PickableStack.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {
// A stack's slot layout: spacing and offsets in local units, columns per row, rows per layer.
struct StackLayout {
    float xSpacing, ySpacing, zSpacing;
    float xOffset, yOffset, zOffset;
    int maxXRows, maxZRows;
};

StackLayout LayoutForLevel(int level) {
    // Level 0 lays items one per row; from level 3 on a stack is three columns wide.
    if (level <= 0) return {0.75f, 0.31f, 0.31f, 0.0f, 0.0f, -0.9f, 1, 6};
    if (level <= 2) return {0.75f, 0.31f, 0.31f, -0.35f, 0.0f, -1.0f, 2, 7};
    return {0.75f, 0.31f, 0.31f, -0.75f, 0.0f, -1.5f, 3, 10};
}

void ApplyLevelLayout(PickableStack* stack) {
    if (!stack) return;
    const StackLayout l = LayoutForLevel(PersistenceStorage::Storage::LevelTotal.Value());
    stack->X_SPACING = l.xSpacing;
    stack->Y_SPACING = l.ySpacing;
    stack->Z_SPACING = l.zSpacing;
    stack->X_OFFSET = l.xOffset;
    stack->Y_OFFSET = l.yOffset;
    stack->Z_OFFSET = l.zOffset;
    stack->MAX_X_ROWS = l.maxXRows;
    stack->MAX_Z_ROWS = l.maxZRows;
    stack->RefreshPositions();
}
} // namespace

void PickableStackModifier::Describe(engine::TypeBuilder<PickableStackModifier>& t) {
    t.Field("stack", &PickableStackModifier::stack);
}

void PickableStackModifier::Start() {
    ApplyLevelLayout(stack.Get());
}

void LumbermillPickableStackModifier::Describe(engine::TypeBuilder<LumbermillPickableStackModifier>& t) {
    t.Field("stack", &LumbermillPickableStackModifier::stack);
}

void LumbermillPickableStackModifier::Start() {
    ApplyLevelLayout(stack.Get());
}

} // namespace Orvane
