#include "gameplay/items/ResourceMgr.h"

#include <string>

#include "framework/persistence/Storage.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/items/ResourcePanelEntry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {
// The run of HUD counters a level shows: how many, from which position.
struct CounterRun {
    int count;
    int first;
};

CounterRun CountersForLevel(int level) {
    // The forest's counters stand from position 0, the mine's from position 3; each world adds
    // a counter as its economy grows.
    if (level <= 0) return {1, 0};
    if (level <= 2) return {2, 0};
    if (level <= 7) return {3, 0};
    if (level == 8) return {1, 3};
    if (level <= 10) return {2, 3};
    if (level <= 13) return {3, 3};
    return {4, 3};
}
} // namespace

void ResourceMgr::Describe(engine::TypeBuilder<ResourceMgr>& t) {
    t.Field("entries", &ResourceMgr::entries);
}

void ResourceMgr::Awake() {
    SceneSingleton<ResourceMgr>::Awake();
    LevelEvents::OnLevelLoaded.Add(this, &ResourceMgr::OnLevelLoaded);
    for (auto& ref : entries) {
        const ResourcePanelEntry* entry = ref.Get();
        if (!entry) continue;
        if (!Resources.emplace(entry->type, 0).second) {
            // A kind stands once among the counters; a second one stops the set-up here.
            engine::Debug::LogError("ResourceMgr: two counters show " + engine::EnumToString(entry->type));
            return;
        }
    }
    RefreshEntries();
}

ResourceMgr::~ResourceMgr() {
    // An engine reset frees objects without their destruction hook; removing an absent handler
    // does nothing.
    LevelEvents::OnLevelLoaded.Remove(this, &ResourceMgr::OnLevelLoaded);
}

void ResourceMgr::OnDestroy() {
    // The handler must not outlive the manager (a second copy that woke and was removed
    // subscribed too).
    LevelEvents::OnLevelLoaded.Remove(this, &ResourceMgr::OnLevelLoaded);
}

const int32_t* ResourceMgr::Find(PickableType type, const char* operation) const {
    auto it = Resources.find(type);
    if (it != Resources.end()) return &it->second;
    engine::Debug::LogError(std::string("ResourceMgr.") + operation + ": no total for " +
                            engine::EnumToString(type));
    return nullptr;
}

void ResourceMgr::AddResource(PickableType type, int amount) {
    if (!Find(type, "AddResource")) return;
    Resources[type] += amount;
    RefreshEntries();
}

void ResourceMgr::SetResource(PickableType type, int amount) {
    Resources[type] = amount;
    RefreshEntries();
}

bool ResourceMgr::HasResource(PickableType type, int amount) const {
    const int32_t* total = Find(type, "HasResource");
    return total && *total >= amount;
}

int ResourceMgr::GetResourceCount(PickableType type) const {
    const int32_t* total = Find(type, "GetResourceCount");
    return total ? *total : 0;
}

void ResourceMgr::ClearAll() {
    for (int k = static_cast<int>(PickableType::NONE); k <= static_cast<int>(PickableType::IRIDIUM); ++k)
        Resources[static_cast<PickableType>(k)] = 0;
    RefreshEntries();
}

void ResourceMgr::RefreshEntries() {
    for (auto& ref : entries) {
        const ResourcePanelEntry* entry = ref.Get();
        if (!entry) continue;
        auto it = Resources.find(entry->type);
        engine::Text* label = entry->countText.Get();
        if (it == Resources.end() || !label) continue;
        label->text = std::to_string(it->second);
    }
}

void ResourceMgr::OnLevelLoaded() {
    const CounterRun run = CountersForLevel(PersistenceStorage::Storage::LevelTotal.Value());
    for (size_t b = 0; b < entries.size(); ++b) {
        ResourcePanelEntry* entry = entries[b].Get();
        if (!entry) continue;
        const int position = static_cast<int>(b);
        entry->gameObject()->SetActive(position >= run.first && position < run.first + run.count);
    }
}

} // namespace Orvane
