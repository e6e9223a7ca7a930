// The tutorial cards that the first harvest moves on.
#pragma once

namespace Orvane {

// The first tutorial card of the forest (mine) is up: it goes, the second card shows and pops
// from scale 0 to 1 over 0.6 s. True when the card was up; false without a game manager.
bool AdvanceTutorial(bool mine);

} // namespace Orvane
