/*
 * Runs the game in process by resetting the engine, opening both stores on one data folder and
 * loading the main scene, then ticking at a fixed step. The engine and the stores are shared by
 * the whole process, so only one session can run at a time.
 */
#include "tests/e2e/support/GameSession.h"

#include "app/Registration.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

namespace e2e {

GameSession::GameSession(std::filesystem::path dataDir, unsigned seed, int screenWidth, int screenHeight)
    : dataDir_(std::move(dataDir)), seed_(seed), screenWidth_(screenWidth), screenHeight_(screenHeight) {
    Open();
}

GameSession::~GameSession() {
    Close();
}

void GameSession::Open() {
    woodcutter::StartGame();
    engine::Engine::Reset();
    engine::InputSource::Reset();
    engine::Application::platform = "LinuxPlayer";
    engine::Screen::SetSize(screenWidth_, screenHeight_);
    engine::Random::InitState(seed_);
    // The stores open before the scene loads, so code that the load runs finds the data folder's
    // values.
    storage::PreferenceStore::Instance().Open(dataDir_);
    storage::SaveFile::Instance().Open(dataDir_);
    engine::SceneManager::LoadScene("Orvane_MainScene");
}

void GameSession::Close() {
    // The engine goes first, while the stores are open, so a value written during its teardown can
    // still be saved.
    engine::Engine::Reset();
    storage::PreferenceStore::Instance().Save();
    storage::PreferenceStore::Instance().Close();
    storage::SaveFile::Instance().Close();
}

void GameSession::Quit() {
    engine::Engine::Reset();
}

void GameSession::Frame() {
    engine::Engine::Tick(1.0 / 60.0);
}

void GameSession::Run(double seconds) {
    // Rounds to the nearest frame: 2.5 s gives 150, 0.01 s gives 1.
    int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame();
}

void GameSession::Relaunch() {
    Close();
    Open();
}

} // namespace e2e
