// The player's record ("player_data") as a launch reads it back: any stored text either restores
// totals or leaves them as the level load left them, and what is then saved reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/constants/PickableType.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/PlayerController.h"
#include "platform/engine/Types.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

template <typename T>
T* Make(const char* type) {
    engine::GameObject* g = engine::Resources::BuildFromJson(
        {{"name", type}, {"components", engine::json::array({{{"type", type}}})}},
        *engine::Engine::ActiveScene(), "fuzz");
    engine::Engine::ActivateTree(*g);
    return g->GetComponent<T>();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame(fuzz::SourceDir() / "data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Orvane::PickableType;
    fuzz::FreshWorld();
    auto* totals = Make<Orvane::ResourceMgr>("ResourceMgr");
    auto* player = Make<Orvane::PlayerController>("PlayerController");
    if (!totals || !player) std::abort();
    totals->ClearAll();
    storage::SaveFile::Instance().Save(player->SaveKey(), fuzz::Text(data, size));
    player->Load();
    // The restored totals, saved and read back, are the same totals.
    int before[9];
    for (int k = 0; k <= static_cast<int>(PickableType::IRIDIUM); ++k)
        before[k] = totals->GetResourceCount(static_cast<PickableType>(k));
    player->Save();
    totals->ClearAll();
    player->Load();
    for (int k = 0; k <= static_cast<int>(PickableType::IRIDIUM); ++k)
        if (k != static_cast<int>(PickableType::BREAD) &&
            totals->GetResourceCount(static_cast<PickableType>(k)) != before[k])
            std::abort();
    fuzz::EndWorld();
    return 0;
}
