// The driving mode of an avatar (the player's, or a carrier's): the truck model, the driving
// animation, the engine sound and the hay effects.
#pragma once

#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Animator;
}

namespace Orvane {

class Vehicle : public engine::Behaviour {
public:
    // The avatar's animator.
    engine::Ref<engine::Animator> animator;
    // Moved between the two local positions when getting in and out.
    engine::Ref<engine::GameObject> moveWrapper;
    engine::Vector3 localPositionNormal{0};
    engine::Vector3 localPositionDriving{0};
    // The engine sound, faded in while driving; may be absent.
    engine::Ref<engine::AudioSource> truckAS;
    // The truck model, shown while driving.
    engine::Ref<engine::GameObject> truck;
    engine::Ref<engine::ParticleSystem> hayPS1;
    engine::Ref<engine::ParticleSystem> hayPS2;

    // Whether the avatar drives.
    bool IsInCar() const { return isInCar_; }

    // Gets in: the engine starts and fades in to 0.15 over 1 s, the truck shows, the avatar sits
    // up and drives; with playPS both hay effects play.
    void GetInCar(bool playPS);
    // Gets out: the engine fades out over 1 s and stops, the truck hides, the hay stops and the
    // avatar runs again on its next frame.
    void GetOutCar();

    static void Describe(engine::TypeBuilder<Vehicle>& t);

private:
    bool isInCar_ = false;
};

} // namespace Orvane
