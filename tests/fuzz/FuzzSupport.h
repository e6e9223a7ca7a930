// What the fuzz targets share: the whole game registered once over its own data folder, quiet
// logs, stores that live in memory, and a fresh engine for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace fuzz {

inline std::filesystem::path SourceDir() {
    return std::filesystem::path(WC_SOURCE_DIR);
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Every game type and system, the given data root, stores in memory, and no log output: a
// fuzzer prints nothing but its own lines.
inline void StartGame(const std::filesystem::path& dataRoot) {
    engine::Debug::SetSink([](engine::Debug::Level, std::string_view) {});
    woodcutter::RegisterGame();
    storage::PreferenceStore::Instance().OpenInMemory();
    storage::SaveFile::Instance().OpenInMemory();
    engine::Resources::SetDataRoot(dataRoot);
}

// Unloads every scene, so each component gets its destruction hooks (static event handlers go
// with them), then resets the engine, as quitting the game would.
inline void EndWorld() {
    std::vector<engine::Scene*> scenes;
    for (auto& s : engine::Engine::Scenes())
        scenes.push_back(s.get());
    for (engine::Scene* s : scenes)
        engine::Engine::UnloadScene(s);
    engine::Engine::Reset();
}

// Starts one empty scene for an input; each input ends its world (EndWorld) before it returns,
// so nothing of the game is left for the program's statics to meet at exit.
inline void FreshWorld() {
    EndWorld();
    engine::Engine::CreateScene("Fuzz");
}

} // namespace fuzz
