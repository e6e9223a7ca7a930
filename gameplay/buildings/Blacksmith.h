// The smithy's hammer: while its factory produces and has room, it swings once a second; the
// clip's mid-strike event throws sparks.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Types.h"

namespace Orvane {

class Factory;

class Blacksmith : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> ps;
    engine::Ref<engine::Animator> animator;
    engine::Ref<Factory> factory;
    // Game time of the next possible strike.
    float nextHit = 0;

    void OnStartAttack() {}
    void OnMidAttack();
    void OnEndAttack() {}

    static void Describe(engine::TypeBuilder<Blacksmith>& t);

protected:
    void Update() override;
};

} // namespace Orvane
