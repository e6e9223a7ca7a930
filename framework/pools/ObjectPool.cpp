/*
 * Keeps ready-made copies of template objects and lends them out by template name. Loading fills
 * three linked tables: templates by name, copy lists by template number, and instance ids that
 * lead from an object back to its place. Spawn pops the lowest free index from a list's heap and
 * wakes that copy; Despawn finds the place through the instance id, puts the copy to rest and
 * pushes the index back. A copy's ready flag and its presence in the heap must therefore change
 * together. ReleaseExtraCopies is the step that renumbers places, and it rewrites the instance
 * table and the heap to match.
 */
#include "framework/pools/ObjectPool.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "framework/base/Logs.h"
#include "framework/pools/GamePool.h"
#include "framework/pools/MenuPool.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {

// Where a copy that does not switch off waits while it is free.
constexpr engine::Vector3 kParkedPosition{10000, 10000, 0};

// std::greater turns the standard max-heap into a min-heap, so the front is the lowest index. Push
// and pop must use the same comparison or the order breaks.
void PushFree(PoolList& list, int index) {
    list.freeHeap.push_back(index);
    std::push_heap(list.freeHeap.begin(), list.freeHeap.end(), std::greater<>());
}

// After a loan: the copies out now (free ones of the heap that have died count as out).
void NoteLent(PoolList& list) {
    // With 8 copies and 3 free indices, 5 are out; a peak of 4 rises to 5, while a peak of 6
    // stays.
    list.peakLent = std::max(list.peakLent, static_cast<int>(list.objects.size() - list.freeHeap.size()));
}

// The heap must not be empty. pop_heap moves the smallest index to the back, where it can be
// removed: from 0, 2, 1 it returns 0 and leaves 1 and 2.
int PopFree(PoolList& list) {
    std::pop_heap(list.freeHeap.begin(), list.freeHeap.end(), std::greater<>());
    const int index = list.freeHeap.back();
    list.freeHeap.pop_back();
    return index;
}

} // namespace

template <typename Self>
void ObjectPool<Self>::Awake() {
    SceneSingleton<Self>::Awake();
    Initialize();
}

template <typename Self>
void ObjectPool<Self>::Initialize() {
    Logs::D("Loading " + Self::TARGET_DIR + " from Resources, path: " + Self::TARGET_DIR);
    const std::vector<PoolableObject*> templates =
        engine::Resources::LoadAll<PoolableObject>(Self::TARGET_DIR);
    for (size_t i = 0; i < templates.size(); ++i) {
        PoolableObject* poolable = templates[i];
        PoolEntry entry;
        // Numbers follow the loaded position, so gaps are possible: if the second of three
        // templates is skipped, the others are 1 and 3.
        entry.uniqueID = static_cast<int>(i) + 1;
        entry.template_ = poolable->gameObject();
        entry.prefabName = poolable->gameObject()->name;
        entry.preloadCount = poolable->poolCount;
        // The menu pool ignores the template's own setting and switches its returned copies off.
        entry.deactivation = Self::kMenuPool ? true : poolable->poolDeactivation;
        // The game pool drops a template without copies (its number is not given to the next one);
        // the menu pool registers it with no copies and no list.
        if (!Self::kMenuPool && entry.preloadCount < 1) continue;
        // Names are the spawn keys, so a second template of the same name stops the load; those
        // registered before it stay. A template skipped above never reaches this check.
        if (ENTRIES.contains(entry.prefabName))
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        entry.prefabName);
        // The map holds its own copy of the entry, so the list pointer has to be set on the stored
        // one, not on the local.
        PoolEntry& stored = ENTRIES.emplace(entry.prefabName, entry).first->second;
        // Map nodes stay put, so the entry can point at its list for Spawn.
        if (stored.preloadCount >= 1) stored.list = &POOL[stored.uniqueID];
        for (int k = 0; k < stored.preloadCount; ++k)
            CreateFromEntry(stored);
    }
    Logs::D("Loaded " + Self::TARGET_DIR + ": " + std::to_string(templates.size()));
}

// Builds the copy completely, runs it once through Deactivate so that it starts in the resting
// state, and only then records it in the list, the instance table and the heap.
template <typename Self>
PoolObject& ObjectPool<Self>::CreateFromEntry(const PoolEntry& entry) {
    engine::GameObject* prefab = entry.template_.Get();
    engine::GameObject* gob =
        engine::Engine::Instantiate(*prefab, engine::Vec3::zero, engine::Quat::identity);
    // The copy bears exactly the template's name, which gobName and the messages then show.
    gob->name = prefab->name;
    PoolObject copy;
    copy.uniqueID = entry.uniqueID;
    copy.gob = gob;
    copy.gobName = gob->name;
    copy.deactivation = entry.deactivation;
    copy.poolableObject = gob->GetComponent<PoolableObject>();
    // A copy without the component is still pooled; the hook calls test for it and are skipped.
    if (!copy.poolableObject) Logs::D("The class doesnt extend PoolableObject! " + gob->name);
    Deactivate(copy);
    // Deactivate has already switched the copy on, so this matters when its OnDespawned hook
    // switched it off again.
    if (!Self::kMenuPool && !copy.deactivation && !gob->activeSelf()) gob->SetActive(true);

    // The index is taken after the hook has run, because a hook that spawns could have lengthened
    // this same list.
    PoolList& list = POOL[entry.uniqueID];
    const int index = static_cast<int>(list.objects.size());
    list.objects.push_back(std::move(copy));
    INSTANCE_IDS[gob->GetInstanceID()] = PoolPlace{entry.uniqueID, index, &list};
    PushFree(list, index);
    return list.objects.back();
}

// Expects a living copy whose index has already left the heap. A parked game copy is active
// already, so it needs no switching on.
template <typename Self>
void ObjectPool<Self>::Activate(PoolObject& copy) {
    engine::GameObject* gob = copy.gob.Get();
    if constexpr (Self::kMenuPool) {
        gob->SetActive(true);
        gob->transform()->SetParent(nullptr, true);
    } else {
        if (copy.deactivation) gob->SetActive(true);
    }
    // Cleared before the hook, so a copy that gives itself back inside OnSpawned is seen as lent
    // and Despawn accepts it.
    copy.ready = false;
    if (PoolableObject* p = copy.poolableObject.Get()) p->OnSpawned();
}

// Puts the copy to rest but leaves the heap to the caller, since a copy in the making has no index
// yet.
template <typename Self>
void ObjectPool<Self>::Deactivate(PoolObject& copy) {
    engine::GameObject* gob = copy.gob.Get();
    if constexpr (Self::kMenuPool) {
        if (gob && !gob->activeInHierarchy()) gob->SetActive(true);
        if (PoolableObject* p = copy.poolableObject.Get()) p->OnDespawned();
        if (gob) {
            // Free menu copies rest under the pool's own transform; Activate detaches them again.
            gob->transform()->SetParent(this->transform(), true);
            if (copy.deactivation) gob->SetActive(false);
        }
    } else {
        // Switched on first, so a copy of an inactive template wakes (and subscribes to the
        // level-destroy event) before it is ever lent.
        if (!gob->activeInHierarchy()) gob->SetActive(true);
        // The hook runs before the copy is switched off or parked, so it still finds the copy
        // active and where it was last used.
        if (PoolableObject* p = copy.poolableObject.Get()) p->OnDespawned();
        if (copy.deactivation)
            gob->SetActive(false);
        else
            gob->transform()->SetPosition(kParkedPosition);
    }
    copy.ready = true;
}

template <typename Self>
const PoolEntry& ObjectPool<Self>::EntryOf(const std::string& prefabName) const {
    auto it = ENTRIES.find(prefabName);
    if (it == ENTRIES.end())
        throw std::out_of_range("The given key '" + prefabName + "' was not present in " + Self::TARGET_DIR);
    return it->second;
}

template <typename Self>
engine::GameObject* ObjectPool<Self>::Spawn(const std::string& prefabName) {
    const PoolEntry& entry = EntryOf(prefabName);
    // A menu template with a poolCount below 1 is registered but has no list, so its name is known
    // and still cannot be spawned.
    if (!entry.list)
        throw std::out_of_range("The template '" + prefabName + "' has no copies in " + Self::TARGET_DIR);
    PoolList& list = *entry.list;
    while (!list.freeHeap.empty()) {
        // The index leaves the heap before the hook runs, so an OnSpawned that spawns the same
        // template gets a different copy.
        PoolObject& copy = list.objects[static_cast<size_t>(PopFree(list))];
        // The pool never destroys a copy, but level code might; a dead copy is never lent again.
        if (!copy.gob) continue;
        Activate(copy);
        // Counted after the hook, so copies that the hook itself lent or returned are included.
        NoteLent(list);
        return copy.gob.Get();
    }
    if (!expandIfNeeded) return nullptr;
    // With copies 0 to 4 all lent, this appends copy 5 and pushes its index, which the pop below
    // takes; the list then has 6 copies.
    CreateFromEntry(entry);
    // The new copy is the only free one, unless its own hooks gave an earlier copy back.
    PoolObject& copy = list.objects[static_cast<size_t>(PopFree(list))];
    Activate(copy);
    NoteLent(list);
    return copy.gob.Get();
}

template <typename Self>
engine::GameObject* ObjectPool<Self>::Spawn(const std::string& prefabName, engine::Vector3 position,
                                            engine::Vector3 rotation) {
    // OnSpawned has already run when the placement is set, so a position chosen by the hook is
    // overwritten.
    engine::GameObject* gob = Spawn(prefabName);
    if (gob) gob->transform()->SetPositionAndRotation(position, engine::Quat::Euler(rotation));
    return gob;
}

template <typename Self>
engine::GameObject* ObjectPool<Self>::Spawn(const std::string& prefabName, engine::Vector3 position,
                                            engine::Vector3 rotation, engine::Transform* targetParent) {
    engine::GameObject* gob = Spawn(prefabName, position, rotation);
    // Parenting comes after placing, so position and rotation are world values whatever the
    // parent. Without a parent the copy stays where it is in the hierarchy.
    if (gob && targetParent) gob->transform()->SetParent(targetParent, true);
    return gob;
}

template <typename Self>
engine::GameObject* ObjectPool<Self>::Spawn(const std::string& prefabName, engine::Transform* targetParent) {
    engine::GameObject* gob = Spawn(prefabName);
    // Unlike the overload above, a null targetParent is passed on, which detaches the copy.
    if (gob) gob->transform()->SetParent(targetParent, true);
    return gob;
}

template <typename Self>
void ObjectPool<Self>::Despawn(engine::Transform* transform) {
    if (transform) Despawn(transform->gameObject());
}

template <typename Self>
void ObjectPool<Self>::Despawn(engine::GameObject* gob) {
    if (!gob) return;
    auto placeIt = INSTANCE_IDS.find(gob->GetInstanceID());
    if (placeIt == INSTANCE_IDS.end())
        throw std::out_of_range("The object '" + gob->name + "' is not a copy of " + Self::TARGET_DIR);
    PoolList& list = *placeIt->second.list;
    PoolObject& copy = list.objects[static_cast<size_t>(placeIt->second.index)];
    if (copy.ready) return; // already free: no second OnDespawned
    Deactivate(copy);
    // Pushed last, so a spawn made by the OnDespawned hook cannot be handed this copy.
    PushFree(list, placeIt->second.index);
}

template <typename Self>
int ObjectPool<Self>::ReleaseExtraCopies() {
    // Counts copies destroyed here, not those found already dead.
    int released = 0;
    for (auto& [prefabName, entry] : ENTRIES) {
        if (!entry.list) continue;
        PoolList& list = *entry.list;
        // With a preload of 5 and a peak of 8, 8 are kept; with a peak of 3, still 5.
        const size_t keep = static_cast<size_t>(std::max(entry.preloadCount, list.peakLent));
        // New places: the kept copies keep their order; -1 marks a copy that goes.
        std::vector<int> moved(list.objects.size(), -1);
        std::deque<PoolObject> kept;
        int lent = 0;
        for (size_t i = 0; i < list.objects.size(); ++i) {
            PoolObject& copy = list.objects[i];
            if (!copy.gob) continue; // destroyed by level code: only its entries go
            // Lent copies are kept even past the limit. With keep at 2 and the order free, free,
            // lent, free, only the last one goes.
            if (copy.ready && kept.size() >= keep) {
                engine::Engine::Destroy(copy.gob.Get());
                ++released;
                continue;
            }
            if (!copy.ready) ++lent;
            moved[i] = static_cast<int>(kept.size());
            kept.push_back(std::move(copy));
        }
        // The next period starts from the copies still out, not from 0, as they are in use
        // already.
        list.peakLent = lent;
        if (kept.size() == list.objects.size()) continue;
        // The table covers the copies of every template, so other lists are passed over. Matching
        // goes by index because a dead object can no longer be asked for its id.
        for (auto it = INSTANCE_IDS.begin(); it != INSTANCE_IDS.end();) {
            PoolPlace& place = it->second;
            if (place.list != &list) {
                ++it;
            } else if (const int to = moved[static_cast<size_t>(place.index)]; to < 0) {
                it = INSTANCE_IDS.erase(it);
            } else {
                place.index = to;
                ++it;
            }
        }
        list.objects = std::move(kept);
        // The heap still holds old indices: once copy 1 is gone, copy 2 stands at 1. It is rebuilt
        // from the ready flags.
        list.freeHeap.clear();
        for (size_t i = 0; i < list.objects.size(); ++i)
            if (list.objects[i].ready) PushFree(list, static_cast<int>(i));
    }
    return released;
}

// Looks without lending: the copy may be in use, and it is null if destroyed. A menu template
// without a list makes POOL.at throw.
template <typename Self>
engine::GameObject* ObjectPool<Self>::FindAnyCopy(const std::string& prefabName) {
    const PoolEntry& entry = EntryOf(prefabName);
    PoolList& list = POOL.at(entry.uniqueID);
    return list.objects.empty() ? nullptr : list.objects.front().gob.Get();
}

// The headers declare these instantiations extern, and the member bodies exist only in this source
// file, so other files link against the code generated here.
template class ObjectPool<GamePool>;
template class ObjectPool<MenuPool>;

} // namespace Orvane
