// A dialog's elements popping in one after another: each starts `rise` units below its place and
// moves back up over `move` seconds while growing from nothing over `scale` seconds, `step`
// seconds after the one before it.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/tween/DO.h"

namespace Orvane {

struct DialogPop {
    float step, rise, move, scale;
};

// Inserts the pop-ins into `pops`; `atEach` runs as each element starts (a haptic, say).
inline void InsertPopIns(engine::Sequence& pops, const std::vector<engine::Ref<engine::GameObject>>& elements,
                         const DialogPop& pop, const std::function<void()>& atEach = {}) {
    for (size_t i = 0; i < elements.size(); ++i) {
        engine::GameObject* g = elements[i].Get();
        if (!g) continue;
        engine::Transform* t = g->transform();
        const engine::Vector3 place = t->localPosition();
        t->SetLocalPosition(place - engine::Vector3(0, pop.rise, 0));
        const float at = pop.step * static_cast<float>(i);
        pops.Insert(at, engine::DO::LocalMove(t, place, pop.move));
        pops.Insert(at, engine::DO::Scale(t, 1.0f, pop.scale));
        if (atEach) pops.InsertCallback(at, atEach);
    }
}

} // namespace Orvane
