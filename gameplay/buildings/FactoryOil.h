// The oil pump: a factory whose pump animation and bubbles follow its production state; and the
// floor button beside it, which flips its look each time the player steps on it.
#pragma once

#include "gameplay/buildings/Factory.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Assets.h"

namespace Orvane {

class Factory_Oil : public Factory {
public:
    engine::Ref<engine::Animator> pumpAnimator;
    engine::Ref<engine::ParticleSystem> bubblePS;

    static void Describe(engine::TypeBuilder<Factory_Oil>& t);

protected:
    // The base's creation hook, then the paused look.
    void Awake() override;

private:
    // Pump at speed 1 and bubbles while producing; still and without bubbles otherwise.
    void ShowRunning(bool running);
};

class OilRiddleButton : public engine::Behaviour {
public:
    engine::Ref<Factory_Oil> oilFactory;
    engine::Ref<engine::MeshRenderer> mr;
    engine::Ref<engine::Collider> col;

    bool Activated() const { return activated_; }
    // The pressed look (the "on" material, flattened) or the raised one.
    void SetActivated(bool activated);
    void Toggle() { SetActivated(!activated_); }

    static void Describe(engine::TypeBuilder<OilRiddleButton>& t);

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool activated_ = false;
};

} // namespace Orvane
