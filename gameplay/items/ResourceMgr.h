// The player's resource totals, one signed integer per kind, and the HUD counters that show
// them. Collecting adds at once; paying a site, a factory or a feeder adds a negative amount.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "framework/base/SceneSingleton.h"
#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class ResourcePanelEntry;

class ResourceMgr : public SceneSingleton<ResourceMgr> {
public:
    // The HUD counters in their on-screen order: positions 0 to 2 serve the forest levels,
    // 3 to 6 the mine levels.
    std::vector<engine::Ref<ResourcePanelEntry>> entries;
    // The totals; no upper bound and no clamping at zero.
    std::map<PickableType, int32_t> Resources;

    // Adds amount (negative to spend) to the kind's total, then rewrites the counters.
    void AddResource(PickableType type, int amount);
    // Sets the kind's total, then rewrites the counters.
    void SetResource(PickableType type, int amount);
    // Whether the kind's total is at least amount.
    bool HasResource(PickableType type, int amount) const;
    // The kind's total.
    int GetResourceCount(PickableType type) const;
    // Sets every kind, NONE to IRIDIUM, to 0, then rewrites the counters.
    void ClearAll();
    // Writes each counter's total into its label as a plain decimal number.
    void RefreshEntries();

    ~ResourceMgr() override;

    static void Describe(engine::TypeBuilder<ResourceMgr>& t);

protected:
    // Registers the singleton, follows level loads for the counters' visibility, and adds the
    // counters' kinds at 0.
    void Awake() override;
    void OnDestroy() override;

private:
    // Shows the run of counters that the level counter's economy uses, hides the others.
    void OnLevelLoaded();
    // The kind's entry in the totals, or null (logged) when the kind was never added.
    const int32_t* Find(PickableType type, const char* operation) const;
};

} // namespace Orvane
