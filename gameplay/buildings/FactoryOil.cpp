/*
 * Keeps two looks in step with their state. Factory_Oil listens to its own resume and pause events
 * and passes each to ShowRunning, which sets both the pump and the bubbles. OilRiddleButton works
 * apart from the pump: a step of the avatar flips its flag, and SetActivated applies flag,
 * material and height in one go.
 */
#include "gameplay/buildings/FactoryOil.h"

#include "framework/constants/Const.h"
#include "gameplay/player/Character.h"
#include "platform/physics/Collider.h"

namespace Orvane {

namespace {
// The button's local scale when pressed and when raised.
const engine::Vector3 kPressedScale(0.74f, 0.4f, 0.8f);
const engine::Vector3 kRaisedScale(0.74f, 0.7f, 0.8f);
} // namespace

void Factory_Oil::Awake() {
    Factory::Awake();
    engine::Ref<Factory_Oil> self(this);
    OnProductionResumed.AddListener([self] {
        if (Factory_Oil* f = self.Get()) f->ShowRunning(true);
    });
    OnProductionPaused.AddListener([self] {
        if (Factory_Oil* f = self.Get()) f->ShowRunning(false);
    });
    // The listeners react only to changes, so the starting look is set here and holds until the
    // first resume event.
    ShowRunning(false);
}

void Factory_Oil::ShowRunning(bool running) {
    if (engine::Animator* a = pumpAnimator.Get()) a->speed = running ? 1.0f : 0.0f;
    if (engine::ParticleSystem* ps = bubblePS.Get()) {
        if (running)
            ps->Play();
        else
            ps->Stop();
    }
}

void Factory_Oil::Describe(engine::TypeBuilder<Factory_Oil>& t) {
    t.Field("pumpAnimator", &Factory_Oil::pumpAnimator).Field("bubblePS", &Factory_Oil::bubblePS);
}

void OilRiddleButton::SetActivated(bool activated) {
    activated_ = activated;
    // Without a renderer or the shared materials the colour stays as it was, but the flag and the
    // scale still change.
    if (engine::MeshRenderer* r = mr.Get())
        if (const auto* materials = Constants::Const::Materials())
            r->SetSharedMaterial(activated ? materials->oilButtonOn : materials->oilButtonOff);
    transform()->SetLocalScale(activated ? kPressedScale : kRaisedScale);
}

void OilRiddleButton::OnTriggerEnter(engine::Collider& other) {
    // Only entering counts; stepping off changes nothing, so a second step raises the button
    // again.
    if (other.GetComponent<Character>()) SetActivated(!activated_);
}

void OilRiddleButton::Describe(engine::TypeBuilder<OilRiddleButton>& t) {
    t.Field("oilFactory", &OilRiddleButton::oilFactory)
        .Field("mr", &OilRiddleButton::mr)
        .Field("col", &OilRiddleButton::col)
        .Field("Activated", &OilRiddleButton::activated_);
    t.Method("SetActivated", &OilRiddleButton::SetActivated).Method("Toggle", &OilRiddleButton::Toggle);
}

} // namespace Orvane
