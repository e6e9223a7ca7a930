/*
 * Runs the pick and regrow cycle of a corn field and the driving zone of the hay ground. A plant's
 * trigger reports to its Cornfield through OnPicked, hides the plant and spawns the corn item; the
 * field counts picks and, once the countdown started by the first one has run out, Refill brings
 * the plants back. PickedUpAmount is the shared state: while it is zero the field's Update does
 * nothing.
 */
#include "gameplay/buildings/Cornfield.h"

#include "framework/constants/Const.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"

namespace Orvane {

using engine::Time;

namespace {
// A plant pops back over this long, after a random delay up to the second figure.
constexpr float kPopDuration = 0.3f;
constexpr float kPopDelayMax = 0.5f;
// A picked plant's corn is thrown out from this far above it.
constexpr float kCornRise = 2.0f;
} // namespace

// Only the first pick sets the clock, so later picks do not postpone the refill. The ring appears
// when the count reaches the size of the plant list.
void Cornfield::OnPicked() {
    ++PickedUpAmount;
    if (PickedUpAmount == static_cast<int>(corn.size()))
        if (engine::GameObject* ring = respawnFillCanvas.Get()) ring->SetActive(true);
    if (PickedUpAmount == 1) nextRefill = Time::time() + respawnInterval;
}

void Cornfield::Update() {
    if (PickedUpAmount <= 0) return;
    const float now = Time::time();
    // The ring shows the share of time left: with an interval of 20 s and 5 s to go it is filled
    // to 0.25. A zero interval gives an empty ring instead of a division by zero.
    if (engine::Image* ring = respawnFillImage.Get())
        ring->fillAmount = respawnInterval > 0 ? (nextRefill - now) / respawnInterval : 0;
    if (!(now > nextRefill)) return;
    nextRefill = now + respawnInterval;
    if (engine::GameObject* ring = respawnFillCanvas.Get()) ring->SetActive(false);
    Refill();
}

void Cornfield::Refill() {
    // All plants go through this, picked or not, so a plant that was still standing pops in again
    // too.
    for (const auto& ref : corn) {
        Corn* plant = ref.Get();
        if (!plant) continue;
        plant->PickedUp = false;
        plant->gameObject()->SetActive(true);
        engine::Transform* t = plant->transform();
        // The scale must be read before it is set to zero, since it is the target the tween grows
        // back to.
        const engine::Vector3 scale = t->localScale();
        t->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(t, scale, kPopDuration).SetDelay(engine::Random::Range(0.0f, kPopDelayMax));
    }
    // The decoration is made anew from the constants' template; without one it stays as it is.
    const auto* prefabs = Constants::Const::Prefabs();
    // The old decoration is destroyed only when a template is at hand to replace it.
    engine::GameObject* fill = prefabs ? prefabs->cornfieldFill.Get() : nullptr;
    if (cornFieldFill && fill) {
        engine::Engine::Destroy(cornFieldFill.Get());
        cornFieldFill = engine::Engine::Instantiate(*fill, transform());
    }
    PickedUpAmount = 0;
}

void Cornfield::Describe(engine::TypeBuilder<Cornfield>& t) {
    t.Field("corn", &Cornfield::corn)
        .Field("PickedUpAmount", &Cornfield::PickedUpAmount)
        .Field("cornFieldFill", &Cornfield::cornFieldFill)
        .Field("respawnInterval", &Cornfield::respawnInterval)
        .Field("nextRefill", &Cornfield::nextRefill)
        .Field("respawnFillCanvas", &Cornfield::respawnFillCanvas)
        .Field("respawnFillImage", &Cornfield::respawnFillImage);
    t.Method("Refill", &Cornfield::Refill);
}

void Corn::Awake() {
    // A field assigned beforehand wins; the search through the parents is only the fallback.
    if (!cornfield) cornfield = GetComponentInParent<Cornfield>();
    if (!cornfield) LoadChecks::Fail(*this, "Corn", "cornfield", "no corn field on the plant or above it");
}

void Corn::OnTriggerEnter(engine::Collider& other) {
    ResourceMover* carrier = other.GetComponent<ResourceMover>();
    if (!carrier && !other.GetComponent<Character>()) return;
    // Stops a second collider from counting the same plant twice.
    if (PickedUp) return;
    if (Cornfield* field = cornfield.Get()) field->OnPicked();
    PickedUp = true;
    const engine::Vector3 at = transform()->position() + engine::Vector3(0, kCornRise, 0);
    gameObject()->SetActive(false);
    // A full carrier still picks the plant but gets no corn.
    if (carrier && carrier->CapReached()) return;
    // The corn appears at the point taken before the plant was hidden, raised by kCornRise.
    Items::SpawnPickable(PickableType::CORN, at, true);
}

void Corn::Describe(engine::TypeBuilder<Corn>& t) {
    t.Field("cornfield", &Corn::cornfield).Field("PickedUp", &Corn::PickedUp);
}

void HayGroundPlayerEntryTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Character* avatar = other.GetComponent<Character>()) avatar->GetInCar(true);
    if (ResourceMover* carrier = other.GetComponent<ResourceMover>())
        if (Vehicle* v = carrier->vehicle.Get()) v->GetInCar(true);
}

void HayGroundPlayerEntryTrigger::OnTriggerExit(engine::Collider& other) {
    if (Character* avatar = other.GetComponent<Character>()) avatar->GetOutCar();
    if (ResourceMover* carrier = other.GetComponent<ResourceMover>())
        if (Vehicle* v = carrier->vehicle.Get()) v->GetOutCar();
}

} // namespace Orvane
