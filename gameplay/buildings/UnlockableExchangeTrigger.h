// The pad of a build site: a trigger volume under the site. It arms 0.3 s after the player steps
// on and then, at most every 0.04 s of game time while the player stays, takes a chunk of each
// open price line from the player's totals and flies the items to the site.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Unlockable;

class UnlockableExchangeTrigger : public engine::Behaviour {
public:
    // One transfer of a price line: `taken` units leave the totals in `flights` items, each
    // credited with `unitsPerFlight` (taken = flights × unitsPerFlight).
    struct Chunk {
        int taken = 1;
        int flights = 1;
        int unitsPerFlight = 1;
        bool operator==(const Chunk&) const = default;
    };

    // The site, found on the pad's object or its nearest parent at creation.
    engine::Ref<Unlockable> unlockable;
    // Game time before which no transfer happens.
    float nextExchangeTime = 0;
    bool exchangeEnabled = false;
    // Game time at which the pad arms.
    float exchangeStartTime = 0;

    // The player stands on a pad (one flag for every pad: the last pad entered or left decides).
    static bool IsPlayerOnTrigger() { return isPlayerOnTrigger_; }
    static void SetIsPlayerOnTrigger(bool value) { isPlayerOnTrigger_ = value; }

    // The chunk of a line when the player holds `have` units and the line still needs `rem` of
    // its `max`: the first row of the table for the line's size whose holding range and
    // remaining minimum both hold, else one unit.
    static Chunk ChooseChunk(int have, int rem, int max);

    static void Describe(engine::TypeBuilder<UnlockableExchangeTrigger>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    static inline bool isPlayerOnTrigger_ = false;
};

} // namespace Orvane
