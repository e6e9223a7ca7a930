#include "gameplay/items/ResourcePanelEntry.h"

#include "platform/engine/Types.h"

namespace Orvane {

void ResourcePanelEntry::Describe(engine::TypeBuilder<ResourcePanelEntry>& t) {
    // Authored as "Type": in data files the key "type" names the component itself.
    t.Field("Type", &ResourcePanelEntry::type).Field("countText", &ResourcePanelEntry::countText);
}

} // namespace Orvane
