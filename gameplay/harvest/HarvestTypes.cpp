#include "gameplay/harvest/HarvestTypes.h"

#include "gameplay/harvest/Stone.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/harvest/TreeFracture.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/harvest/TreeWaypoint.h"
#include "gameplay/harvest/Wood.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace Orvane {

namespace {

// Names the layer unless the name is known already; a layer number that holds another name is
// left alone and said so, since the avatar's masks would then miss the nodes.
void NameLayer(int layer, const char* name) {
    if (engine::LayerMask::NameToLayer(name) >= 0) return;
    const std::string current = engine::LayerMask::LayerToName(layer);
    if (!current.empty()) {
        engine::Debug::LogError(std::string("Layer ") + std::to_string(layer) + " is \"" + current +
                                "\", not \"" + name + "\"");
        return;
    }
    engine::LayerMask::SetLayerName(layer, name);
}

} // namespace

void RegisterHarvestTypes() {
    NameLayer(TREES_LAYER, "Trees");
    NameLayer(STONES_LAYER, "Stones");
    engine::RegisterType<Wood, engine::Behaviour>("Wood");
    engine::RegisterType<TreeWaypoint, engine::Behaviour>("TreeWaypoint");
    engine::RegisterType<TreeFracture, engine::Behaviour>("TreeFracture");
    engine::RegisterType<Tree, engine::Behaviour>("Tree");
    engine::RegisterType<Stone, engine::Behaviour>("Stone");
    engine::RegisterType<TreeSegment, engine::Behaviour>("TreeSegment");
    engine::RegisterType<StoneSegment, engine::Behaviour>("StoneSegment");
}

} // namespace Orvane
