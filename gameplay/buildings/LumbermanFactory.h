// The lumber mill: a factory whose output comes from the stationary workers of its mills. It
// staggers their strikes and sets its output capacity from the number of active workers and the
// level counter. A mill (`SingleMill`) is one group of workers with a tier from 0 to 2 that an
// upgrade site raises.
#pragma once

#include <vector>

#include "gameplay/buildings/Factory.h"

namespace Orvane {

class Lumberman;
class PickableStack;
class SingleMill;

class LumbermanFactory : public Factory {
public:
    std::vector<engine::Ref<SingleMill>> singleMills;
    // Seconds between one worker's strikes.
    float attackInterval = 0;
    // Authored with the mill; the output goes to the factory's production stack.
    engine::Ref<PickableStack> stack;

    // The workers of every mill, mill by mill (built at creation).
    const std::vector<engine::Ref<Lumberman>>& Workers() const { return workers_; }

    // Recounts the active workers, staggers their strikes over one attack interval and sets the
    // output capacity from their number and the level counter.
    void Initialize();
    // The output capacity for `activeWorkers` at a level counter.
    static int CapFor(int activeWorkers, int levelCounter);

    float WorkerAttackInterval() const override { return attackInterval; }

    static void Describe(engine::TypeBuilder<LumbermanFactory>& t);

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<Lumberman>> workers_;
};

class SingleMill : public engine::Behaviour {
public:
    std::vector<engine::Ref<Lumberman>> workers;

    // Tier 0 to 2.
    int CurrentLevel() const { return currentLevel_; }
    // Sets the tier (at most 2) of the mill, its workers and their trees; the trees pop up again
    // one after another.
    void SetLevel(int level);
    // One tier up; bound to the upgrade sites' completion.
    void UnlockUpgrade() { SetLevel(currentLevel_ + 1); }

    static void Describe(engine::TypeBuilder<SingleMill>& t);

private:
    int currentLevel_ = 0;
};

} // namespace Orvane
