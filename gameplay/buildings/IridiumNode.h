// An iridium crystal node of the iridium field: the rented vehicle's harvester grinds it down one
// hit at a time (it shrinks with each hit and vanishes at its last), and every sixth hit it ever
// took throws out an iridium item. It grows back, with a new look and health, at every refill.
// And the decorative crystal, which only takes a random look when it is made.
#pragma once

#include <vector>

#include "platform/anim/ParticleSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Collider.h"

namespace Orvane {

// Physics layer of the nodes' colliders: the vehicle's harvester searches it (mask 1 << 11).
inline constexpr int IRIDIUM_LAYER = 11;

class IridiumNode : public engine::Behaviour {
public:
    // Alternative crystal models under scaleWrapper; one is shown.
    std::vector<engine::Ref<engine::GameObject>> models;
    // The shown crystal: turned, scaled and shrunk.
    engine::Ref<engine::GameObject> scaleWrapper;
    // Scale lost per hit.
    engine::Vector3 scaleDecreaseAmount{0};
    // The crystal's scale at the last regrowth.
    engine::Vector3 defaultScale{1};
    // Hits left, and hits at the last regrowth.
    int Health = 0;
    int MaxHealth = 0;
    // Found by the harvester on the iridium layer; off while ground down.
    engine::Ref<engine::Collider> col;
    // Ground down; waits for the refill.
    bool IsDead = false;
    // Chips of a hit; the shine of a live node.
    engine::Ref<engine::ParticleSystem> hitPS;
    engine::Ref<engine::ParticleSystem> shinePS;
    // Hits taken since the node was made; a regrowth keeps it.
    int HpIndex = 0;

    // Game times before which no further hit sound or haptic is made, shared by all nodes.
    static float nextSound;
    static float nextVibration;

    // One hit: shrinks, chips, and at no health left the node dies; a break sound and a light
    // haptic at most every 0.15 s and 0.2 s for all nodes together. True when the hit yields an
    // iridium item (every sixth hit of the node). A dead node takes no hit.
    bool Hit();
    // Grows back: a random model, turn and size (0.9 to 1.4), health 9 to 17, shine on.
    void Respawn();
    // Ground down: no shine, hidden, collider off.
    void Die();

    static void Describe(engine::TypeBuilder<IridiumNode>& t);

protected:
    // Checks the authored parts and grows the node for the first time.
    void Awake() override;
};

class IridiumPlaceholderRandomizer : public engine::Behaviour {
public:
    // Alternative crystal models; one is shown.
    std::vector<engine::Ref<engine::GameObject>> models;

    static void Describe(engine::TypeBuilder<IridiumPlaceholderRandomizer>& t);

protected:
    // A random turn, a size from 0.9 to 1.4 and one of the models.
    void Awake() override;
};

} // namespace Orvane
