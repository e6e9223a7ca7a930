// A build site's record ("unlockable_<index>") as a launch reads it back, on a copy of the game's
// build-site template: any stored text either restores the site or is skipped with a log line,
// and the site then plays on for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gameplay/buildings/Unlockable.h"
#include "platform/engine/Types.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame(fuzz::SourceDir() / "data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FreshWorld();
    engine::GameObject* g = engine::Resources::BuildFromJson({{"template", "templates/BuildSite"}},
                                                             *engine::Engine::ActiveScene(), "fuzz");
    engine::Engine::ActivateTree(*g);
    auto* site = g->GetComponentInChildren<Orvane::Unlockable>();
    if (!site) std::abort();
    site->SetUnlockableIndex(3);
    storage::SaveFile::Instance().Save(site->SaveKey(), fuzz::Text(data, size));
    site->Load();
    for (int frame = 0; frame < 3; ++frame)
        engine::Engine::Tick(1.0 / 60.0);
    fuzz::EndWorld();
    return 0;
}
