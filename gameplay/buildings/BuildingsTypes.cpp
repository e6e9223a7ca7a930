/*
 * Enters the build sites, factories, carriers, fields and their serialised records into the
 * engine's type registry, each under a string name. RegisterBuildingsTypes is the single entry
 * point: it brings in the workers' types first, then goes through the gameplay types, and claims
 * the iridium layer just ahead of the iridium types that depend on it. The two Describe methods at
 * the top belong to plain records whose type has no source of its own here, and they expose the
 * nested lists level by level.
 */
#include "gameplay/buildings/BuildingsTypes.h"

#include "gameplay/buildings/Blacksmith.h"
#include "gameplay/buildings/Cornfield.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/FactoryCanvas.h"
#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/buildings/FactoryMiner.h"
#include "gameplay/buildings/FactoryOil.h"
#include "gameplay/buildings/Feeders.h"
#include "gameplay/buildings/IridiumField.h"
#include "gameplay/buildings/IridiumHarvester.h"
#include "gameplay/buildings/IridiumNode.h"
#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/LevelResourceList.h"
#include "gameplay/buildings/LumbermanFactory.h"
#include "gameplay/buildings/OfferPad.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/workers/WorkersTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Types.h"

namespace Orvane {

// Exposes the inner list of one level. LevelResourceList below holds these records, so the pair
// describes a list of lists in which each inner list is wrapped in a record with a single named
// field.
void LevelResource::Describe(engine::TypeBuilder<LevelResource>& t) {
    t.Field("resourceList", &LevelResource::resourceList);
}

void LevelResourceList::Describe(engine::TypeBuilder<LevelResourceList>& t) {
    t.Field("levelResources", &LevelResourceList::levelResources);
}

void RegisterBuildingsTypes() {
    // The factories stand on the workers' seam.
    RegisterWorkersTypes();
    // Records are plain data without a component base, so they take only a name. A dotted name
    // such as "Unlockable.Resource" mirrors the nesting of the C++ type.
    engine::RegisterRecord<Unlockable::Resource>("Unlockable.Resource");
    engine::RegisterRecord<LevelResource>("LevelResource");
    engine::RegisterRecord<LevelResourceList>("LevelResourceList");
    // The second template argument names the direct base. Within this function a base is
    // registered ahead of the types built on it: Unlockable before UnlockableBoat, OfferPad before
    // ExtraFillBoatTrigger, and Factory before its variants. Keep that order when adding a type.
    engine::RegisterType<Unlockable, engine::Behaviour>("Unlockable");
    engine::RegisterType<UnlockableBoat, Unlockable>("UnlockableBoat");
    engine::RegisterType<UnlockableCanvas, engine::Behaviour>("UnlockableCanvas");
    engine::RegisterType<UnlockableCanvasEntry, engine::Behaviour>("UnlockableCanvasEntry");
    engine::RegisterType<UnlockableExchangeTrigger, engine::Behaviour>("UnlockableExchangeTrigger");
    engine::RegisterType<Level, engine::Behaviour>("Level");
    engine::RegisterRecord<Lab::LabResource>("Lab.LabResource");
    engine::RegisterType<Lab, engine::Behaviour>("Lab");
    engine::RegisterType<OfferPad, engine::Behaviour>("OfferPad");
    engine::RegisterType<ExtraFillBoatTrigger, OfferPad>("ExtraFillBoatTrigger");
    engine::RegisterType<BoatCanvasSizeModifier, engine::Behaviour>("BoatCanvasSizeModifier");
    engine::RegisterType<Factory, ProductionSite>("Factory");
    engine::RegisterType<UnlockableFactory, Factory>("UnlockableFactory");
    engine::RegisterType<FactoryCanvas, engine::Behaviour>("FactoryCanvas");
    engine::RegisterType<FactoryExchangeTrigger, engine::Behaviour>("FactoryExchangeTrigger");
    engine::RegisterRecord<ResourceMover::MoverWaypoint>("ResourceMover.MoverWaypoint");
    engine::RegisterType<ResourceMover, engine::Behaviour>("ResourceMover");
    engine::RegisterType<Factory_Miner, Factory>("Factory_Miner");
    engine::RegisterType<MinerTruckShaker, engine::Behaviour>("MinerTruckShaker");
    engine::RegisterType<Factory_Oil, Factory>("Factory_Oil");
    engine::RegisterType<OilRiddleButton, engine::Behaviour>("OilRiddleButton");
    engine::RegisterType<LumbermanFactory, Factory>("LumbermanFactory");
    engine::RegisterType<SingleMill, engine::Behaviour>("SingleMill");
    engine::RegisterType<Blacksmith, engine::Behaviour>("Blacksmith");
    engine::RegisterType<LumbermanFeeder, engine::Behaviour>("LumbermanFeeder");
    engine::RegisterType<MinerFeeder, engine::Behaviour>("MinerFeeder");
    engine::RegisterType<Cornfield, engine::Behaviour>("Cornfield");
    engine::RegisterType<Corn, engine::Behaviour>("Corn");
    engine::RegisterType<HayGroundPlayerEntryTrigger, engine::Behaviour>("HayGroundPlayerEntryTrigger");
    // The harvester finds the iridium nodes through their layer; a layer number that holds another
    // name is left alone and said so.
    if (engine::LayerMask::NameToLayer("Iridium") < 0) {
        // Reached only while no layer carries the name "Iridium". An empty slot takes the name,
        // and a later call then finds it and skips this block. An occupied slot keeps its own
        // name, an error is logged, and the registrations below still go ahead.
        if (engine::LayerMask::LayerToName(IRIDIUM_LAYER).empty())
            engine::LayerMask::SetLayerName(IRIDIUM_LAYER, "Iridium");
        else
            engine::Debug::LogError("Layer " + std::to_string(IRIDIUM_LAYER) + " is \"" +
                                    engine::LayerMask::LayerToName(IRIDIUM_LAYER) + "\", not \"Iridium\"");
    }
    engine::RegisterType<IridiumNode, engine::Behaviour>("IridiumNode");
    engine::RegisterType<IridiumPlaceholderRandomizer, engine::Behaviour>("IridiumPlaceholderRandomizer");
    engine::RegisterType<IridiumHarvester, engine::Behaviour>("IridiumHarvester");
    engine::RegisterType<IridiumField, engine::Behaviour>("IridiumField");
    engine::RegisterType<IridiumFieldActivator, engine::Behaviour>("IridiumFieldActivator");
    engine::RegisterType<IridiumFieldEntryTrigger, engine::Behaviour>("IridiumFieldEntryTrigger");
}

} // namespace Orvane
