#include "framework/pools/PoolableObject.h"

#include "framework/base/Logs.h"
#include "framework/pools/GamePool.h"
#include "framework/pools/PoolEvents.h"
#include "platform/engine/Types.h"

namespace Orvane {

PoolableObject::~PoolableObject() {
    // An engine reset frees objects without their destruction hook; a handler left behind would
    // point at freed memory. Removing an absent handler does nothing.
    PoolEvents::BeforeLevelDestroy.Remove(this, &PoolableObject::BeforeLevelDestroy);
}

void PoolableObject::Awake() {
    PoolEvents::BeforeLevelDestroy.Add(this, &PoolableObject::BeforeLevelDestroy);
}

void PoolableObject::OnDestroy() {
    PoolEvents::BeforeLevelDestroy.Remove(this, &PoolableObject::BeforeLevelDestroy);
}

void PoolableObject::BeforeLevelDestroy() {
    if (!IsAlive() || !gameObject()) return;
    transform()->SetParent(nullptr, true);
    engine::Ref<GamePool> pool = GamePool::Instance();
    // Only copies of the live game pool go back: an object placed in a level by hand, or a copy
    // of another pool, would make Despawn fail and end the announcement for every later copy.
    if (!pool || !pool->Owns(*gameObject())) {
        Logs::D("Not a game pool copy, left in place: " + gameObject()->name);
        return;
    }
    pool->Despawn(transform());
}

void PoolableObject::Describe(engine::TypeBuilder<PoolableObject>& t) {
    t.Field("poolCount", &PoolableObject::poolCount)
        .Field("poolDeactivation", &PoolableObject::poolDeactivation);
}

} // namespace Orvane
