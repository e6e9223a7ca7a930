// The game manager of the main scene. For now only its static events, which
// framework and gameplay objects subscribe to; the level flow and the game loop
// join this class later.
#pragma once

#include "framework/base/SceneSingleton.h"
#include "platform/engine/Event.h"

namespace Orvane {

class GMgr : public SceneSingleton<GMgr> {
public:
  // Raised when a level has been built and the navigation mesh rebuilt.
  static inline engine::Event<> OnLevelLoaded{};
  // Raised first when a level is about to be replaced: pooled items go back to
  // their pool.
  static inline engine::Event<> BeforeLevelDestroy{};
  // Raised when a rewarded extra golden tree or stone has been added.
  static inline engine::Event<> OnExtraTreeAdded{};
  // Raised when a rewarded extra worker has been added.
  static inline engine::Event<> OnExtraLumbermanAdded{};
};

} // namespace Orvane
