// The grinder on the avatar's vehicle: while the vehicle shows, it searches around itself every
// interval and hits every iridium node it finds; a hit that yields throws out an iridium item,
// which the player's pickup zone collects.
#pragma once

#include <array>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class Collider;
}

namespace Orvane {

class IridiumHarvester : public engine::Behaviour {
public:
    // Game time of the next search.
    float nextSearch = 0;
    // Seconds between searches.
    float interval = 0.1f;
    // Search radius around the harvester.
    float radius = 0.8f;
    // Layers of the nodes.
    int mask = 0;
    // A search sees at most this many colliders.
    std::array<engine::Collider*, 8> results{};

    static void Describe(engine::TypeBuilder<IridiumHarvester>& t);

protected:
    // A harvester that searches no layer cannot find a node: a data error.
    void Awake() override;
    void Update() override;
};

} // namespace Orvane
