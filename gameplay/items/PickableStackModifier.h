// The components that set a stack's slot layout by the level counter when the level starts:
// later levels lay their stacks out wider and deeper.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class PickableStack;

class PickableStackModifier : public engine::Behaviour {
public:
    // The stack this lays out.
    engine::Ref<PickableStack> stack;

    static void Describe(engine::TypeBuilder<PickableStackModifier>& t);

protected:
    // Reads the level counter, writes its layout into the stack and re-places its items.
    void Start() override;
};

// The lumber mill's own copy of the modifier; it behaves the same.
class LumbermillPickableStackModifier : public engine::Behaviour {
public:
    // The stack this lays out.
    engine::Ref<PickableStack> stack;

    static void Describe(engine::TypeBuilder<LumbermillPickableStackModifier>& t);

protected:
    // Reads the level counter, writes its layout into the stack and re-places its items.
    void Start() override;
};

} // namespace Orvane
