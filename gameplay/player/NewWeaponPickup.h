// The weapon pickup that a level places on its weapon-unlock levels: touching it raises the
// weapon tier, switches the avatar's weapon and announces the new one.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class NewWeaponPickup : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> axeWrapper;
    engine::Ref<engine::GameObject> pickWrapper;
    // Entry 0 is the model shown while the stored tier is 0, entry 1 while it is 1.
    std::vector<engine::Ref<engine::GameObject>> axes;
    std::vector<engine::Ref<engine::GameObject>> picks;

    static void Describe(engine::TypeBuilder<NewWeaponPickup>& t);

protected:
    // Shows the world's weapon (axe below level 8, pick from 8) of the tier that comes next.
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace Orvane
