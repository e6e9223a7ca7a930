#include "gameplay/buildings/BuildingsTypes.h"

#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/LevelResourceList.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "platform/engine/Types.h"

namespace Orvane {

void LevelResource::Describe(engine::TypeBuilder<LevelResource>& t) {
    t.Field("resourceList", &LevelResource::resourceList);
}

void LevelResourceList::Describe(engine::TypeBuilder<LevelResourceList>& t) {
    t.Field("levelResources", &LevelResourceList::levelResources);
}

void RegisterBuildingsTypes() {
    engine::RegisterRecord<Unlockable::Resource>("Unlockable.Resource");
    engine::RegisterRecord<LevelResource>("LevelResource");
    engine::RegisterRecord<LevelResourceList>("LevelResourceList");
    engine::RegisterType<Unlockable, engine::Behaviour>("Unlockable");
    engine::RegisterType<UnlockableBoat, Unlockable>("UnlockableBoat");
    engine::RegisterType<UnlockableCanvas, engine::Behaviour>("UnlockableCanvas");
    engine::RegisterType<UnlockableCanvasEntry, engine::Behaviour>("UnlockableCanvasEntry");
    engine::RegisterType<UnlockableExchangeTrigger, engine::Behaviour>("UnlockableExchangeTrigger");
    engine::RegisterType<Level, engine::Behaviour>("Level");
    engine::RegisterType<ExtraFillBoatTrigger, engine::Behaviour>("ExtraFillBoatTrigger");
    engine::RegisterType<BoatCanvasSizeModifier, engine::Behaviour>("BoatCanvasSizeModifier");
}

} // namespace Orvane
