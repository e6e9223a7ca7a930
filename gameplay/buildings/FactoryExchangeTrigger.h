// A factory's pad, a trigger volume under the factory: on a deliver pad the player's totals (or a
// carrier's load) go into the factory's input, on a pickup pad the factory's output goes to the
// player (or into a carrier's load). The player and carriers have separate sides, each with its
// own arming and its throttle of one transfer per 0.04 s of game time.
#pragma once

#include "platform/engine/EnumNames.h"
#include "platform/engine/Types.h"

namespace Orvane {

class Factory;

enum class ExchangeType { DELIVER = 0, PICKUP = 1 };

class FactoryExchangeTrigger : public engine::Behaviour {
public:
    // One transfer: `taken` units in `flights` items.
    struct Chunk {
        int taken = 1;
        int flights = 1;
        bool operator==(const Chunk&) const = default;
    };

    ExchangeType type = ExchangeType::DELIVER;
    // Found on the pad's object or its nearest parent at creation.
    engine::Ref<Factory> factory;
    float nextPlayerExchangeTime = 0;
    bool playerExchangeEnabled = false;
    float playerExchangeStartTime = 0;
    float nextWorkerExchangeTime = 0;
    bool workerExchangeEnabled = false;
    float workerExchangeStartTime = 0;

    // What the player hands a deliver pad when holding `have` units with `room` left in the input.
    static Chunk PlayerDeliverChunk(int have, int room);
    // Items a carrier holding `count` items hands a deliver pad with `room` left.
    static int CarrierDeliverCount(int count, int room);
    // Items a pickup pad gives the player, and a carrier, from a stack of `held` items.
    static int PlayerPickupCount(int held);
    static int CarrierPickupCount(int held);

    static void Describe(engine::TypeBuilder<FactoryExchangeTrigger>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void PlayerStay(Factory& f);
    void CarrierStay(Factory& f, class ResourceMover& mover);
};

} // namespace Orvane

WC_ENUM_NAMES(Orvane::ExchangeType, Orvane::ExchangeType::DELIVER, Orvane::ExchangeType::PICKUP)
