// A second pool of the same design for user-interface objects, loaded from "MenuPoolPrefabs".
// No operation of the game takes anything from it.
#pragma once

#include "framework/pools/ObjectPool.h"

namespace Orvane {

class MenuPool : public ObjectPool<MenuPool> {
public:
    static inline const std::string TARGET_DIR = "MenuPoolPrefabs";
    static constexpr bool kMenuPool = true;
};

extern template class ObjectPool<MenuPool>;

} // namespace Orvane
