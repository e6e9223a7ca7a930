// The level's starting pile: a heap of resource items laid out by its stack, spawned once per
// level for the player to collect.
#pragma once

#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class PickableStack;

class PickablePile : public engine::Behaviour {
public:
    // The kind of the pile's items.
    PickableType type = PickableType::WOOD;
    // The stack that holds them and gives the pile its shape.
    engine::Ref<PickableStack> stack;

    // Fills the pile with the starting-pile count of the current level counter.
    void Spawn();
    // Number of items in the starting pile at level counter `level`.
    static int StartingPileCount(int level);

    static void Describe(engine::TypeBuilder<PickablePile>& t);
};

} // namespace Orvane
