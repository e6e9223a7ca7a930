// The feeding zones: a corn zone hands corn to hungry mill workers, an oil zone oil to hungry miner
// trucks, each either from the player's resource total or from a stack of items. A zone serves
// only the targets with its own feeder id.
#pragma once

#include <array>

#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"

namespace Orvane {

class PickableStack;

// What the two zones share; the zone's kind fills in the resource, the timing and the target.
class FeederBase : public engine::Behaviour {
public:
    // Game time of the next check.
    float nextCheckIn = 0;
    // The overlap buffer: a check sees at most 30 colliders.
    std::array<engine::Collider*, 30> results{};
    // True: the zone feeds from the player's total; false: from nonPlayerStack.
    bool IsPlayer = true;
    engine::Ref<PickableStack> nonPlayerStack;
    int FeederId = 0;

protected:
    void Awake() override;
    // The zone's per-frame check; `mask` holds the target layers.
    void RunCheck(int mask);

    // The kind's values.
    struct Kind {
        const char* name;
        int resource; // PickableType
        float checkInterval;
        float playerRadius;
        float stackRadius;
        int energyPerFeed;
    };
    virtual const Kind& KindOf() const = 0;
    // The fed target behind a collider, with its energy and last meal, or false when there is
    // none of this zone's id.
    struct Target {
        engine::Behaviour* target = nullptr;
        int energy = 0;
        int maxEnergy = 1;
        float lastMeal = 0;
        engine::Vector3 barPosition{0};
    };
    virtual bool FindTarget(engine::Collider& c, Target& out) const = 0;
    virtual void Feed(const Target& t, float now) = 0;
    // The sound of a player's feed.
    virtual void PlayFeedSound(float now) = 0;
};

class LumbermanFeeder : public FeederBase {
public:
    int lumbermanMask = 0;
    static void Describe(engine::TypeBuilder<LumbermanFeeder>& t);

protected:
    void Update() override { RunCheck(lumbermanMask); }
    const Kind& KindOf() const override;
    bool FindTarget(engine::Collider& c, Target& out) const override;
    void Feed(const Target& t, float now) override;
    void PlayFeedSound(float now) override;
};

class MinerFeeder : public FeederBase {
public:
    int mask = 0;
    // Game time before which no oil zone plays its sound again; shared by every oil zone.
    static inline float nextSound = 0;
    static void Describe(engine::TypeBuilder<MinerFeeder>& t);

protected:
    void Update() override { RunCheck(mask); }
    const Kind& KindOf() const override;
    bool FindTarget(engine::Collider& c, Target& out) const override;
    void Feed(const Target& t, float now) override;
    void PlayFeedSound(float now) override;
};

} // namespace Orvane
