// The design shared by the game pool and the menu pool: templates loaded from a resource folder
// by their PoolableObject, a fixed number of copies made at once, copies lent by template name
// and taken back. Self is the pool class (GamePool or MenuPool), which supplies
//   static const std::string TARGET_DIR;  the resource folder
//   static constexpr bool kMenuPool;      the menu pool's variant of the steps
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/base/SceneSingleton.h"
#include "framework/pools/PoolableObject.h"
#include "platform/engine/Engine.h"

namespace Orvane {

struct PoolList;

// One registered template.
struct PoolEntry {
    engine::Ref<engine::GameObject> template_; // the loaded template object
    std::string prefabName;                    // its name, the key by which it is spawned
    int preloadCount = 0;                      // copies made at load (the template's poolCount)
    int uniqueID = 0;                          // its position in the loaded list, from 1
    bool deactivation = true;                  // the template's poolDeactivation
    PoolList* list = nullptr;                  // its copies in POOL, once it has any
};

// One copy.
struct PoolObject {
    engine::Ref<PoolableObject> poolableObject; // the copy's pool component
    int uniqueID = 0;                           // its template's uniqueID
    engine::Ref<engine::GameObject> gob;        // the copy itself
    bool ready = true;                          // free (in the pool)
    std::string gobName;                        // the copy's name when it was made
    bool deactivation = true;                   // taken from the entry
};

// The copies of one template in order of creation (a deque, so a copy made while a hook runs
// leaves the others where they are). The indices of the free ones are also kept in a min-heap,
// so the first free copy in creation order is found without scanning the lent ones.
struct PoolList {
    std::deque<PoolObject> objects;
    std::vector<int> freeHeap;
    // The most copies lent at once since the pool last released copies.
    int peakLent = 0;
};

// Where a copy stands: its template, its place in that template's list, and the list.
struct PoolPlace {
    int uniqueID = 0;
    int index = 0;
    PoolList* list = nullptr;
};

template <typename Self>
class ObjectPool : public SceneSingleton<Self> {
public:
    // When every copy of a template is lent, Spawn makes one more (kept until a release finds it unused).
    bool expandIfNeeded = true;
    // Copies per template uniqueID, in order of creation; lists only grow.
    std::unordered_map<int, PoolList> POOL;
    // Each copy's instance id to its template's uniqueID (and its place in that list).
    std::unordered_map<int, PoolPlace> INSTANCE_IDS;
    // Registered templates by name.
    std::unordered_map<std::string, PoolEntry> ENTRIES;

    // Lends the first free copy of the named template in order of creation; null when every copy
    // is lent and expansion is off. Throws std::out_of_range for a name no template bears. The
    // copy keeps the placement it had when it came back: callers place it.
    engine::GameObject* Spawn(const std::string& prefabName);
    // Spawn with the template's name.
    engine::GameObject* Spawn(const engine::GameObject& prefab) { return Spawn(prefab.name); }
    // Spawn, then set the world position and the rotation (Euler degrees) of a lent copy.
    engine::GameObject* Spawn(const std::string& prefabName, engine::Vector3 position,
                              engine::Vector3 rotation);
    // The same, then parent a lent copy under targetParent (when given), keeping its world placement.
    engine::GameObject* Spawn(const std::string& prefabName, engine::Vector3 position,
                              engine::Vector3 rotation, engine::Transform* targetParent);
    // Spawn, then parent a lent copy under targetParent, keeping its world placement.
    engine::GameObject* Spawn(const std::string& prefabName, engine::Transform* targetParent);
    // The same as Spawn(prefabName).
    engine::GameObject* SpawnEnemy(const std::string& prefabName) { return Spawn(prefabName); }

    // Takes back the copy that owns the transform.
    void Despawn(engine::Transform* transform);
    // Takes back a lent copy; a free one is left alone. Throws std::out_of_range for an object
    // that the pool did not make.
    void Despawn(engine::GameObject* gob);

    // Keeps of each template as many copies as were lent at once since the last release (at least
    // its preload count, and every copy still lent) and destroys the other free ones, first in
    // order of creation; forgets copies that level code destroyed. The game manager calls it once
    // a level's copies are home: what the last level needed stays for the next, what only older
    // levels needed (another world's items, say) goes. Returns how many copies went.
    int ReleaseExtraCopies();

    // True when the object is one of this pool's copies.
    bool Owns(const engine::GameObject& gob) const { return INSTANCE_IDS.contains(gob.GetInstanceID()); }

    static void Describe(engine::TypeBuilder<Self>& t) {
        t.template Field<bool>("expandIfNeeded", &Self::expandIfNeeded);
    }

protected:
    // Registers the singleton, then loads the templates.
    void Awake() override;

    // Loads every template of TARGET_DIR and makes its copies.
    void Initialize();
    // Makes one free copy of the entry's template and appends it to the template's list.
    PoolObject& CreateFromEntry(const PoolEntry& entry);
    // Lends a copy.
    void Activate(PoolObject& copy);
    // Takes a copy back.
    void Deactivate(PoolObject& copy);
    // The template's first copy, or null.
    engine::GameObject* FindAnyCopy(const std::string& prefabName);

private:
    const PoolEntry& EntryOf(const std::string& prefabName) const;
};

} // namespace Orvane
