// The extra workers earned with rewarded videos: an extra worker chops at his own tree every
// 1.5 s without energy and feeds a factory of his own, whose capacity he sets from the level
// counter. The manager shows the earned workers and the offer pads of the slots still free; the
// listener hands the worker's animation events to him.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Types.h"

namespace Orvane {

class ProductionSite;
class Tree;

class ExtraLumberman : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animator;
    // Game time of the next possible strike.
    float nextHit = 0;
    engine::Ref<Tree> tree;
    // The factory he feeds.
    engine::Ref<ProductionSite> factory;

    // Wood of one strike below level number 10.
    int WoodToAdd() const { return woodToAdd_; }
    // Seconds between strikes.
    float AttackInterval() const { return attackInterval_; }

    void OnStartAttack() {}
    void OnEndAttack() {}
    // The clip's strike: the wood onto his factory's stack.
    void OnMidAttack();

    // The yield and his factory's capacity at a level counter.
    static int WoodToAddFor(int levelCounter);
    static int FactoryCapFor(int levelCounter);

    static void Describe(engine::TypeBuilder<ExtraLumberman>& t);

protected:
    // Runs when his slot is first shown: yield and factory capacity.
    void Awake() override;
    void Update() override;

private:
    float attackInterval_ = 1.5f;
    int woodToAdd_ = 1;
};

// On the extra worker's animated model: passes the strike event on.
class ExtraLumbermanAttackListener : public engine::Behaviour {
public:
    engine::Ref<ExtraLumberman> extraLumberman;
    void OnStartAttack() {}
    void OnMidAttack();
    void OnEndAttack() {}
    static void Describe(engine::TypeBuilder<ExtraLumbermanAttackListener>& t);
};

// One per level: three slots, each an extra worker and the offer pad that earns him.
class ExtraLumbermansMgr : public engine::Behaviour {
public:
    std::vector<engine::Ref<ExtraLumberman>> lumbermans;
    std::vector<engine::Ref<engine::GameObject>> adTriggers;

    // Offer slots at a level counter: 1 up to level 1, 2 at levels 2 and 3, 3 from level 4.
    static int SlotsFor(int levelCounter);

    static void Describe(engine::TypeBuilder<ExtraLumbermansMgr>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // A video paid an extra worker: the next slot (by the earned count before this one) shows him.
    void OnExtraLumbermanAdded();
};

} // namespace Orvane
