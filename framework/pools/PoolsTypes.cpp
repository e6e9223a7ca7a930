/*
 * Ties each pool component class to a type name and a base class in the engine's registry, with
 * PoolableObject entered ahead of the test cube that derives from it.
 */
#include "framework/pools/PoolsTypes.h"

#include "framework/pools/GamePool.h"
#include "framework/pools/MenuPool.h"
#include "framework/pools/TestGamePoolCube.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterPoolsTypes() {
    engine::RegisterType<PoolableObject, engine::Behaviour>("PoolableObject");
    engine::RegisterType<GamePool, engine::Behaviour>("GamePool");
    engine::RegisterType<MenuPool, engine::Behaviour>("MenuPool");
    engine::RegisterType<TestGamePoolCube, PoolableObject>("TestGamePoolCube");
}

} // namespace Orvane
