// What the avatar's swing damages: a tree or a stone. The harvest nodes implement it on the
// component that owns their attack collider (that collider's object or one of its parents); the
// avatar finds them through the trees and stones layers.
#pragma once

namespace Orvane {

class Character;

class HarvestTarget {
public:
    virtual ~HarvestTarget() = default;
    // One hit of the avatar's mid-swing: a tree takes it as TreeFracture::Damage(character), a
    // stone as Damage(1).
    virtual void OnAvatarHit(Character& character) = 0;
};

} // namespace Orvane
