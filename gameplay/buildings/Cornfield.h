// The corn field: walking through a plant (the player or a carrier) picks it and throws out one
// corn item; the whole field grows back a fixed time after its first plant was picked. And the
// hay ground, inside which the avatar, and any carrier that has a vehicle, drives.
#pragma once

#include <vector>

#include "platform/engine/Types.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class Corn;

class Cornfield : public engine::Behaviour {
public:
    std::vector<engine::Ref<Corn>> corn;
    // Plants picked since the last refill.
    int PickedUpAmount = 0;
    // The field's ground decoration, made anew at each refill.
    engine::Ref<engine::GameObject> cornFieldFill;
    // Seconds from the first pick to the refill.
    float respawnInterval = 0;
    // Game time of the refill.
    float nextRefill = 0;
    // The countdown ring, shown while the field is empty.
    engine::Ref<engine::GameObject> respawnFillCanvas;
    engine::Ref<engine::Image> respawnFillImage;

    // Every plant stands again, popping in one after another; the decoration is made anew.
    void Refill();
    // A plant was picked.
    void OnPicked();

    static void Describe(engine::TypeBuilder<Cornfield>& t);

protected:
    void Update() override;
};

class Corn : public engine::Behaviour {
public:
    engine::Ref<Cornfield> cornfield;
    bool PickedUp = false;

    static void Describe(engine::TypeBuilder<Corn>& t);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

class HayGroundPlayerEntryTrigger : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace Orvane
