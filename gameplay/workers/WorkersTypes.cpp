/*
 * Ties the workers' component types to their names in the engine's type registry, with Behaviour
 * as the base of each.
 */
#include "gameplay/workers/WorkersTypes.h"

#include "gameplay/workers/EnergyCanvas.h"
#include "gameplay/workers/ExtraLumberman.h"
#include "gameplay/workers/Lumberman.h"
#include "gameplay/workers/ProductionSite.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterWorkersTypes() {
    // Abstract, so no object can carry a plain one; it stands here as the type the factories
    // derive from.
    engine::RegisterType<ProductionSite, engine::Behaviour>("ProductionSite");
    engine::RegisterType<EnergyCanvas, engine::Behaviour>("EnergyCanvas");
    engine::RegisterType<Lumberman, engine::Behaviour>("Lumberman");
    engine::RegisterType<ExtraLumberman, engine::Behaviour>("ExtraLumberman");
    engine::RegisterType<ExtraLumbermanAttackListener, engine::Behaviour>("ExtraLumbermanAttackListener");
    engine::RegisterType<ExtraLumbermansMgr, engine::Behaviour>("ExtraLumbermansMgr");
}

} // namespace Orvane
