/*
 * Turns one factory's numbers into a floating counter. The icon is chosen once at creation from
 * the counted side's resource type, while the text is rebuilt from the factory's current values on
 * each refresh, so whoever changes those values has to ask for a refresh.
 */
#include "gameplay/buildings/FactoryCanvas.h"

#include <string>

#include "framework/constants/Const.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/items/PickableStack.h"

namespace Orvane {

void FactoryCanvas::Awake() {
    const Factory* f = factory.Get();
    engine::Image* image = icon.Get();
    const auto* sprites = Constants::Const::Sprites();
    if (!f || !image || !sprites) return;
    image->sprite = sprites->GetPickableSprite(type == FactoryCanvasType::PRODUCTION ? f->ProductionType
                                                                                     : f->DeliveryType);
}

// Nothing is cached here. Output is shown in weighted units, so two items of weight 5 under a cap
// of 40 read "10/40", and a factory without a stack reads 0.
void FactoryCanvas::Refresh() {
    const Factory* f = factory.Get();
    engine::Text* label = amountText.Get();
    if (!f || !label) return;
    if (type == FactoryCanvasType::DELIVERY) {
        label->text = std::to_string(f->CurrentDeliveryAmount) + "/" + std::to_string(f->DeliveryCap);
    } else {
        const PickableStack* stack = f->productionStack.Get();
        label->text = std::to_string(stack ? stack->WeightedPickableCount() : 0) + "/" +
                      std::to_string(f->ProductionCap);
    }
}

void FactoryCanvas::Describe(engine::TypeBuilder<FactoryCanvas>& t) {
    // "type" names the component in data, so the counter's kind is authored as "canvasType".
    t.Field("canvasType", &FactoryCanvas::type)
        .Field("amountText", &FactoryCanvas::amountText)
        .Field("icon", &FactoryCanvas::icon)
        .Field("factory", &FactoryCanvas::factory);
    t.Method("Refresh", &FactoryCanvas::Refresh);
}

} // namespace Orvane
