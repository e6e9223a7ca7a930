// The game's object pool of the main scene: resource items and the "+N" labels, loaded from
// "GamePoolPrefabs".
#pragma once

#include "framework/pools/ObjectPool.h"

namespace Orvane {

class GamePool : public ObjectPool<GamePool> {
public:
    static inline const std::string TARGET_DIR = "GamePoolPrefabs";
    static constexpr bool kMenuPool = false;
};

extern template class ObjectPool<GamePool>;

} // namespace Orvane
