// The hit phases of a tree: each of the first three hits breaks off its own list of pieces (and
// the optional lists on the hits drawn for them), throws out wood and shakes the tree; the third
// hit fells it and leaves the stump.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Character;
class Tree;
class Wood;

class TreeFracture : public engine::Behaviour {
public:
    // The pieces that the first, second and third hit remove.
    std::vector<engine::Ref<Wood>> FirstPhaseLeaves;
    std::vector<engine::Ref<Wood>> SecondPhaseLeaves;
    std::vector<engine::Ref<Wood>> ThirdPhaseLeaves;
    // Extra pieces removed with the hit numbered OptionalIndex (OptionalIndex2).
    std::vector<engine::Ref<Wood>> OptionalLeaves;
    std::vector<engine::Ref<Wood>> OptionalLeaves2;
    // Stays standing when the tree falls; shown again at every respawn.
    engine::Ref<engine::GameObject> Stump;
    // Not used by the game.
    float LeavesForce = 0;
    float LeavesRotationalForce = 0;
    // Hits taken since the last respawn, 0 to 3.
    int Index() const { return index_; }
    void SetIndex(int value) { index_ = value; }
    engine::Ref<Tree> tree;
    // The hit (0 to 2) that also removes OptionalLeaves (OptionalLeaves2); drawn at creation.
    int OptionalIndex = 0;
    int OptionalIndex2 = 0;

    // One hit of the avatar's swing; the character is not used.
    void Damage(Character* character);

    static void Describe(engine::TypeBuilder<TreeFracture>& t);

protected:
    void Awake() override;

private:
    // Takes the piece off the shake wrapper, lets its body fall and hides it.
    void Break(Wood& piece);
    int index_ = 0;
};

} // namespace Orvane
