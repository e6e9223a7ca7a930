// The price display of a build site: one row per price line, each with the resource's icon and
// "collected/required", and an arrow on the last row.
#pragma once

#include <vector>

#include "gameplay/buildings/Unlockable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class UnlockableCanvasEntry : public engine::Behaviour {
public:
    // The line shown (a copy; the site's own line points back at this row).
    Unlockable::Resource resource;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Image> icon;
    // Shown on the last row only.
    engine::Ref<engine::Image> arrow;

    // Shows the line: its kind's icon and its amounts.
    void Initialize(const Unlockable::Resource& line);
    // Rewrites the amounts from `line`, the site's line as it stands now.
    void Refresh(const Unlockable::Resource& line);
    // Rewrites the amounts from the line kept at Initialize.
    void Refresh();

    static void Describe(engine::TypeBuilder<UnlockableCanvasEntry>& t);
};

class UnlockableCanvas : public engine::Behaviour {
public:
    // Holds the rows.
    engine::Ref<engine::Transform> entriesParent;
    // One row per price line, in line order.
    std::vector<engine::Ref<UnlockableCanvasEntry>> entries;
    // The site shown.
    engine::Ref<Unlockable> unlockable;

    // Throws away the old rows and makes one row per price line of the site, from the constants'
    // unlockableCanvasEntryPrefab.
    void Initialize(Unlockable* site);

    static void Describe(engine::TypeBuilder<UnlockableCanvas>& t);
};

} // namespace Orvane
