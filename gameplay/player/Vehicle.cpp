/*
 * Switches an avatar between walking and driving by changing its animation flags, model offset,
 * truck, engine sound and hay together. GetInCar and GetOutCar share the engine's volume fade, and
 * each kills the one still running before it starts its own. Each reference is tested before use,
 * so a vehicle lacking one still changes mode.
 */
#include "gameplay/player/Vehicle.h"

#include "platform/anim/Animator.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {

constexpr float kEngineVolume = 0.15f;
constexpr float kEngineFade = 1.0f; // s of game time

// Fades the engine's volume; the tween dies with the source.
engine::Tween FadeEngine(engine::AudioSource& source, float volume) {
    engine::Ref<engine::AudioSource> ref(source);
    // The fade starts from the volume read through the getter: getting out while it is at 0.1 goes
    // from 0.1 down to 0.
    return engine::DO::Float([ref] { return ref->volume; }, [ref](float v) { ref->volume = v; }, volume,
                             kEngineFade, &source);
}

} // namespace

void Vehicle::GetInCar(bool playPS) {
    if (engine::AudioSource* engineSound = truckAS.Get()) {
        // A fade-out left running would keep pulling the volume down, and its completion would
        // stop the sound started here.
        engine::Tweens::Kill(engineSound);
        engineSound->volume = 0;
        engineSound->Play();
        FadeEngine(*engineSound, kEngineVolume);
    }
    isInCar_ = true;
    if (engine::Animator* a = animator.Get()) {
        // Run and idle are cleared so that driving is the one flag of the three left on.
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
    if (engine::AudioSource* engineSound = truckAS.Get()) {
        engine::Tweens::Kill(engineSound);
        engine::Ref<engine::AudioSource> ref(engineSound);
        // Stopping waits for the fade to finish, since an immediate stop would cut the engine off
        // at full volume.
        FadeEngine(*engineSound, 0).OnComplete([ref] {
            if (engine::AudioSource* s = ref.Get()) s->Stop();
        });
    }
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
        .Field("truckAS", &Vehicle::truckAS)
        .Field("truck", &Vehicle::truck)
        .Field("hayPS1", &Vehicle::hayPS1)
        .Field("hayPS2", &Vehicle::hayPS2);
}

} // namespace Orvane
