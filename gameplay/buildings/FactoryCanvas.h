// A factory's floating counter: the input counter over its capacity, or the output stack's
// weighted count over the output capacity, with the resource's icon.
#pragma once

#include "platform/engine/EnumNames.h"
#include "platform/engine/Types.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class Factory;

enum class FactoryCanvasType { DELIVERY = 0, PRODUCTION = 1 };

class FactoryCanvas : public engine::Behaviour {
public:
    FactoryCanvasType type = FactoryCanvasType::DELIVERY;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Image> icon;
    // The factory it shows.
    engine::Ref<Factory> factory;

    // Writes "held/capacity" into the label.
    void Refresh();

    static void Describe(engine::TypeBuilder<FactoryCanvas>& t);

protected:
    // Sets the icon of the counted resource.
    void Awake() override;
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::FactoryCanvasType, Orvane::FactoryCanvasType::DELIVERY,
              Orvane::FactoryCanvasType::PRODUCTION)
