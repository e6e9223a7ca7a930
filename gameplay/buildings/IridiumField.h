// The iridium field of the mine: crystal nodes the player cannot chop by hand, in a middle part
// and two side parts that their own build sites open. The player rents the harvesting vehicle by
// paying the rental site at the field's edge: the avatar hops into the vehicle and drives slowly
// through the field while the vehicle's harvester grinds the nodes. Driving out of the field's
// boundary zone hands the vehicle back; after the refill countdown the rental site asks for its
// price again and every open node grows back.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class IridiumNode;
class Unlockable;

class IridiumField : public engine::Behaviour {
public:
    // The nodes of the middle part and of the two side parts.
    std::vector<engine::Ref<IridiumNode>> midNodes;
    std::vector<engine::Ref<IridiumNode>> leftNodes;
    std::vector<engine::Ref<IridiumNode>> rightNodes;
    // The nodes of the open parts; rebuilt by Initialize.
    std::vector<engine::Ref<IridiumNode>> CurrentNodes;
    // The build sites that open the side parts.
    engine::Ref<Unlockable> leftUnlockable;
    engine::Ref<Unlockable> rightUnlockable;
    // The rocks that block a side part until it is open.
    std::vector<engine::Ref<engine::GameObject>> leftSideStones;
    std::vector<engine::Ref<engine::GameObject>> rightSideStones;

    // The middle nodes, then those of each open side; an open side's rocks go. Bound in the
    // template to the completion of the side sites.
    void Initialize();

    static void Describe(engine::TypeBuilder<IridiumField>& t);

protected:
    void Awake() override;
};

class IridiumFieldActivator : public engine::Behaviour {
public:
    engine::Ref<IridiumField> iridiumField;
    // The rental site.
    engine::Ref<Unlockable> unlockable;
    // The parked vehicle, shown while nobody rides.
    engine::Ref<engine::GameObject> placeholderVehicle;
    // Where the avatar lands when it hops into the vehicle.
    engine::Ref<engine::Transform> targetPlayerJumpPosition;
    // The refill countdown ring and its holder, shown during the refill.
    engine::Ref<engine::Image> refillImage;
    engine::Ref<engine::GameObject> refillImageWrapper;
    // Seconds of the refill.
    float RefillTime = 10;

    // The rental site was paid: the avatar hops into the vehicle (1 s) and drives on at 0.4 of
    // its speed. Bound in the template to the rental site's completion event.
    void OnAllCollected();
    // The avatar left the field's boundary zone: when it drives, the vehicle is handed back and
    // the refill counts down; at its end the site is priced again, the parked vehicle grows back
    // and every open node regrows.
    void OnPlayerLeftTheField();

    static void Describe(engine::TypeBuilder<IridiumFieldActivator>& t);

protected:
    void Awake() override;
    // A level that goes during a ride (a level switch from the developer menu) gives the player
    // his speed back.
    void OnDestroy() override;

private:
    // The end of the refill countdown.
    void Refill();

    // The player drives at the slow speed this rental set.
    bool slowed_ = false;
};

class IridiumFieldEntryTrigger : public engine::Behaviour {
public:
    engine::Ref<IridiumFieldActivator> fieldActivator;

    static void Describe(engine::TypeBuilder<IridiumFieldEntryTrigger>& t);

protected:
    void Awake() override;
    // Only the player's avatar ends a ride.
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace Orvane
