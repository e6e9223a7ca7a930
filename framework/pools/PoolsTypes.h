// Registration of the pools' component types.
#pragma once

namespace Orvane {

// Registers PoolableObject, GamePool, MenuPool and TestGamePoolCube.
void RegisterPoolsTypes();

} // namespace Orvane
