// Registration of the rewards' component types: the treasure chest and its panel rows, the
// offer pads and the golden axe's badge.
#pragma once

namespace Orvane {

// Registers the treasure chest with its rewards and panel rows; safe to call more than once.
void RegisterRewardsTypes();

} // namespace Orvane
