/*
 * Runs the life of a grindable crystal and the random look it shares with a decorative one. Awake
 * checks the references and calls Respawn, which draws look, size and health and derives the
 * shrink per hit from them; Hit then spends that health and calls Die at zero. IsDead and the
 * collider change together in Die and Respawn, so a dead node is neither found nor hit until
 * Respawn runs again. The sound and haptic timers are shared by all nodes, while the hit count
 * belongs to each node.
 */
#include "gameplay/buildings/IridiumNode.h"

#include "gameplay/core/Requests.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {
// Health of a grown node, both ends included.
constexpr int kMinHealth = 9;
constexpr int kMaxHealth = 17;
// Size of a grown crystal, and the share of it the hits grind away before it vanishes.
constexpr float kMinSize = 0.9f;
constexpr float kMaxSize = 1.4f;
constexpr float kGroundShare = 0.7f;
// Every this many hits of a node yield an iridium item.
constexpr int kHitsPerItem = 6;
// The shortest gaps between two hit sounds and two hit haptics, over all nodes.
constexpr float kSoundGap = 0.15f;
constexpr float kVibrationGap = 0.2f;
const char* const kBreakSounds[] = {"IRIDIUM_BREAK_1", "IRIDIUM_BREAK_2", "IRIDIUM_BREAK_3",
                                    "IRIDIUM_BREAK_4"};

engine::Quaternion RandomTurn() {
    // Drawn one by one, last angle first: the order in which a call's arguments are worked out is
    // the compiler's choice, and the look must not depend on it.
    const float z = engine::Random::Range(-180.0f, 180.0f);
    const float y = engine::Random::Range(-180.0f, 180.0f);
    const float x = engine::Random::Range(-180.0f, 180.0f);
    return engine::Quat::Euler(x, y, z);
}

// Shows one of the models, chosen uniformly, and hides the others.
void ShowOneOf(const std::vector<engine::Ref<engine::GameObject>>& models) {
    if (models.empty()) return;
    // The integer Range leaves out its upper bound, so the size itself is never drawn and the
    // result is a valid index.
    const int chosen = engine::Random::Range(0, static_cast<int>(models.size()));
    for (size_t i = 0; i < models.size(); ++i)
        if (engine::GameObject* m = models[i].Get()) m->SetActive(static_cast<int>(i) == chosen);
}
} // namespace

float IridiumNode::nextSound = 0;
float IridiumNode::nextVibration = 0;

void IridiumNode::Awake() {
    LoadChecks::Require(*this, "IridiumNode", "scaleWrapper", scaleWrapper);
    LoadChecks::Require(*this, "IridiumNode", "col", col);
    LoadChecks::Require(*this, "IridiumNode", "hitPS", hitPS);
    LoadChecks::Require(*this, "IridiumNode", "shinePS", shinePS);
    if (models.empty()) LoadChecks::Fail(*this, "IridiumNode", "models", "is empty");
    for (const auto& m : models)
        if (!m) LoadChecks::Fail(*this, "IridiumNode", "models", "names nothing");
    // Health starts at 0 and the scale step at zero, so the node needs this first growth before it
    // can take hits.
    Respawn();
}

bool IridiumNode::Hit() {
    if (IsDead) return false;
    Health -= 1;
    if (engine::GameObject* crystal = scaleWrapper.Get()) {
        engine::Transform* t = crystal->transform();
        // The wrapper is shrunk, not the model, so the step works whichever model is shown.
        t->SetLocalScale(t->localScale() - scaleDecreaseAmount);
    }
    if (engine::ParticleSystem* chips = hitPS.Get()) {
        if (Health > 0)
            chips->Emit(engine::Random::Range(2, 4));
        else
            chips->Emit(engine::Random::Range(10, 20));
    }
    // Dying does not end the hit: the last one still makes its sound and haptic and still counts
    // towards an item.
    if (Health <= 0) Die();

    const float now = engine::Time::time();
    // When one search hits several nodes at the same game time, the first to pass here moves the
    // shared time on and the others stay silent.
    if (now > nextSound) {
        nextSound = now + kSoundGap;
        Requests::PlaySound(kBreakSounds[engine::Random::Range(0, 4)], 1.0f, 1.0f);
    }
    if (now > nextVibration) {
        nextVibration = now + kVibrationGap;
        Requests::Vibrate("LightImpact");
    }
    // Since regrowth keeps the count, the rhythm runs on across lives: a node that died after 9
    // hits yields on the third hit of its next life, its twelfth.
    HpIndex += 1;
    return HpIndex % kHitsPerItem == 0;
}

void IridiumNode::Die() {
    if (engine::ParticleSystem* shine = shinePS.Get()) shine->Stop();
    if (engine::GameObject* crystal = scaleWrapper.Get()) crystal->SetActive(false);
    IsDead = true;
    if (engine::Collider* c = col.Get()) c->SetEnabled(false);
}

void IridiumNode::Respawn() {
    ShowOneOf(models);
    engine::GameObject* crystal = scaleWrapper.Get();
    if (crystal) crystal->transform()->SetLocalRotation(RandomTurn());
    defaultScale = engine::Vector3(1) * engine::Random::Range(kMinSize, kMaxSize);
    if (crystal) crystal->transform()->SetLocalScale(defaultScale);
    // The + 1 makes 17 reachable. Health is at least 9, so the division below never meets zero.
    Health = MaxHealth = engine::Random::Range(kMinHealth, kMaxHealth + 1);
    // Spreads the loss evenly over the hits: size 1.0 with health 10 loses 0.07 a hit and is at
    // 0.3 when the tenth hides it.
    scaleDecreaseAmount = defaultScale * kGroundShare / static_cast<float>(Health);
    if (engine::Collider* c = col.Get()) c->SetEnabled(true);
    IsDead = false;
    if (crystal) crystal->SetActive(true);
    if (engine::ParticleSystem* shine = shinePS.Get()) shine->Play();
}

void IridiumNode::Describe(engine::TypeBuilder<IridiumNode>& t) {
    t.Field("models", &IridiumNode::models)
        .Field("scaleWrapper", &IridiumNode::scaleWrapper)
        .Field("scaleDecreaseAmount", &IridiumNode::scaleDecreaseAmount)
        .Field("defaultScale", &IridiumNode::defaultScale)
        .Field("Health", &IridiumNode::Health)
        .Field("MaxHealth", &IridiumNode::MaxHealth)
        .Field("col", &IridiumNode::col)
        .Field("IsDead", &IridiumNode::IsDead)
        .Field("hitPS", &IridiumNode::hitPS)
        .Field("shinePS", &IridiumNode::shinePS)
        .Field("HpIndex", &IridiumNode::HpIndex);
    t.Method("Respawn", &IridiumNode::Respawn).Method("Die", &IridiumNode::Die);
}

void IridiumPlaceholderRandomizer::Awake() {
    engine::Transform* t = transform();
    t->SetLocalRotation(RandomTurn());
    t->SetLocalScale(engine::Vector3(1) * engine::Random::Range(kMinSize, kMaxSize));
    ShowOneOf(models);
}

void IridiumPlaceholderRandomizer::Describe(engine::TypeBuilder<IridiumPlaceholderRandomizer>& t) {
    t.Field("models", &IridiumPlaceholderRandomizer::models);
}

} // namespace Orvane
