// One resource counter of the HUD: the kind it shows and the label that shows the total.
#pragma once

#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

// Has no behaviour of its own: the resource manager writes its label and shows or hides it.
class ResourcePanelEntry : public engine::Behaviour {
public:
    // The resource kind the counter shows.
    PickableType type = PickableType::NONE;
    // Shows the total.
    engine::Ref<engine::Text> countText;

    static void Describe(engine::TypeBuilder<ResourcePanelEntry>& t);
};

} // namespace Orvane
