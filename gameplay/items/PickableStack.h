// An ordered stack of resource items laid out in a grid of slots under one transform: the
// player's backpack, a factory's output, a carrier's load, the starting pile.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Pickable;

class PickableStack : public engine::Behaviour {
public:
    // The items; an item's index is its slot. The stack lends positions only: the items still
    // belong to the pool.
    std::vector<engine::Ref<Pickable>> stack;
    // Distances between rows (z), layers (y) and columns (x), in local units.
    float Z_SPACING = 0.165f;
    float Y_SPACING = 0.165f;
    float X_SPACING = 0.165f;
    // Added items fly on a curve instead of moving axis by axis.
    bool SphericalMoveAnimation = false;
    // Local position of slot 0.
    float Z_OFFSET = 0;
    float Y_OFFSET = 0;
    float X_OFFSET = 0;
    // Columns per row and rows per layer; 0 means no limit in that direction.
    int32_t MAX_X_ROWS = 0;
    int32_t MAX_Z_ROWS = 0;
    // In the editor, put every item back on its slot every frame.
    bool REFRESH_DEBUG_UPDATE = false;

    // Takes an item into the stack's slot after the last one, moving and shrinking it as asked;
    // with despawn it goes back to the pool 0.6 s of real time later instead of staying.
    // soundDelay is in seconds of real time; soundPitch is not used.
    void AddPickable(Pickable* p, bool animateMove, bool animateScale, bool despawn, bool sound,
                     float soundDelay, float soundPitch);
    // Takes out the top item (NONE) or the first item of the kind, in slot order; the items
    // behind it move up one slot at once. Null when there is none.
    Pickable* RemovePickable(PickableType type);
    // Number of items held.
    int PickableCount() const;
    // Sum of the held items' Weight.
    int WeightedPickableCount() const;
    // At least one item held.
    bool HasPickable() const;
    // Some held item is exactly of this kind.
    bool HasPickableType(PickableType type) const;
    // Local position of slot i: columns along x first, then rows along z, then layers upwards.
    engine::Vector3 CalculatePosition(int i) const;
    // Puts every item on its slot at once, without animation.
    void RefreshPositions();

    static void Describe(engine::TypeBuilder<PickableStack>& t);

protected:
    void Update() override;
};

} // namespace Orvane
