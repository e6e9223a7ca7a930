/*
 * Polls the factory each frame and turns its running production into timed hammer swings. Update
 * only sets the animator's trigger; the sparks come from OnMidAttack, which is exposed by name for
 * the clip to call. A missing factory, animator or particle system just drops its part of the
 * effect.
 */
#include "gameplay/buildings/Blacksmith.h"

#include "gameplay/buildings/Factory.h"
#include "platform/engine/Time.h"

namespace Orvane {

namespace {
// Seconds of game time between strikes.
constexpr float kStrikeInterval = 1.0f;
// Sparks of one strike.
constexpr int kSparks = 15;
} // namespace

void Blacksmith::Update() {
    const Factory* f = factory.Get();
    const float now = engine::Time::time();
    if (!f || !f->ProductionRunning() || !(now > nextHit)) return;
    // The timer moves on even when the factory has no room, so capacity is looked at again a
    // second later and not on the next frame.
    nextHit = now + kStrikeInterval;
    if (f->HasProductionCapacity())
        if (engine::Animator* a = animator.Get()) a->SetTrigger("attack");
}

void Blacksmith::OnMidAttack() {
    if (engine::ParticleSystem* p = ps.Get()) p->Emit(kSparks);
}

void Blacksmith::Describe(engine::TypeBuilder<Blacksmith>& t) {
    t.Field("ps", &Blacksmith::ps)
        .Field("animator", &Blacksmith::animator)
        .Field("factory", &Blacksmith::factory)
        .Field("nextHit", &Blacksmith::nextHit);
    t.Method("OnStartAttack", &Blacksmith::OnStartAttack)
        .Method("OnMidAttack", &Blacksmith::OnMidAttack)
        .Method("OnEndAttack", &Blacksmith::OnEndAttack);
}

} // namespace Orvane
