// One piece of a tree (a trunk section, a foliage tier, a branch). A hit breaks pieces off and
// hides them; a respawn puts each piece back at the pose it had when the tree was made.
//
// The tree's art is authored in centimetres: the pieces stand at scale 100 under the tree's
// shake wrapper (itself at scale 0.01), and a respawn sets every piece's scale back to 100.
#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"
#include "platform/physics/Rigidbody.h"

namespace Orvane {

class Wood : public engine::Behaviour {
public:
    // The piece's rigid body, found on its object at creation.
    engine::Ref<engine::Rigidbody> rb;
    // Local position and rotation of the piece at creation (under the shake wrapper).
    engine::Vector3 rbDefaultLocalPos{0};
    engine::Quaternion rbDefaultLocalRot{1, 0, 0, 0};
    // Draws the piece; takes the tier or golden material on foliage pieces.
    engine::Ref<engine::MeshRenderer> meshRenderer;

    // Does nothing (the tree's Initialize calls it on every piece).
    void Initialize() {}
    // Waits 0.7 s of game time, then shrinks the piece to scale 0 over 0.5 s. The game does not
    // call it; a respawn stops it.
    void StartDespawn();

    static void Describe(engine::TypeBuilder<Wood>& t);

protected:
    void Awake() override;

private:
    engine::Routine Despawn();
};

} // namespace Orvane
