// The energy bar above a worker or a miner truck: a fill from 0 to 1 in three colours.
#pragma once

#include "platform/engine/Types.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class EnergyCanvas : public engine::Behaviour {
public:
    engine::Ref<engine::Image> fillImage;

    // Energy as a fraction 0 to 1: the fill, and the colour of its band (low below 0.2, medium
    // below 0.5, full from 0.5).
    void SetEnergy(float energy);

    static void Describe(engine::TypeBuilder<EnergyCanvas>& t);

protected:
    // Takes the main camera's orientation once, so that the bar faces the viewer.
    void Awake() override;
};

} // namespace Orvane
