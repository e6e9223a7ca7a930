#include "gameplay/player/Vehicle.h"

namespace Orvane {

void Vehicle::GetInCar(bool playPS) {
    // The truck's engine sound (an audio source faded to 0.15 over 1 s) joins with the sound layer.
    isInCar_ = true;
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("isRunning", false);
        a->SetBool("isIdle", false);
        a->SetBool("isDriving", true);
    }
    if (engine::GameObject* w = moveWrapper.Get()) w->transform()->SetLocalPosition(localPositionDriving);
    if (engine::GameObject* t = truck.Get()) t->SetActive(true);
    if (playPS) {
        if (engine::ParticleSystem* ps = hayPS1.Get()) ps->Play(true);
        if (engine::ParticleSystem* ps = hayPS2.Get()) ps->Play(true);
    }
}

void Vehicle::GetOutCar() {
    // The truck's engine sound (faded to 0 over 1 s, then stopped) joins with the sound layer.
    isInCar_ = false;
    if (engine::Animator* a = animator.Get()) {
        a->SetBool("isDriving", false);
        // The avatar's next running frame sets the real run and idle values.
        a->SetBool("isRunning", true);
    }
    if (engine::GameObject* w = moveWrapper.Get()) w->transform()->SetLocalPosition(localPositionNormal);
    if (engine::GameObject* t = truck.Get()) t->SetActive(false);
    if (engine::ParticleSystem* ps = hayPS1.Get()) ps->Stop(true);
    if (engine::ParticleSystem* ps = hayPS2.Get()) ps->Stop(false);
}

void Vehicle::Describe(engine::TypeBuilder<Vehicle>& t) {
    t.Field("animator", &Vehicle::animator)
        .Field("moveWrapper", &Vehicle::moveWrapper)
        .Field("localPositionNormal", &Vehicle::localPositionNormal)
        .Field("localPositionDriving", &Vehicle::localPositionDriving)
        .Field("truck", &Vehicle::truck)
        .Field("hayPS1", &Vehicle::hayPS1)
        .Field("hayPS2", &Vehicle::hayPS2);
}

} // namespace Orvane
