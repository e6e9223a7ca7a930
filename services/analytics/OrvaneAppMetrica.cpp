#include "services/analytics/OrvaneAppMetrica.h"

#include <exception>

#include "framework/persistence/Storage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/Telemetry.h"

namespace Orvane {

using PersistenceStorage::Storage;

void OrvaneAppMetrica::SendEvent(const std::string& name, Values values) {
    try {
        if (engine::Debug::logEnabled) engine::Debug::Log("AppMetrica event: " + name);
        sdk::EventAnalytics::ReportEvent(name, std::move(values));
        sdk::EventAnalytics::SendEventsBuffer();
    } catch (const std::exception& e) {
        // The event is lost; nothing is retried. C++ gives no stack trace to add.
        engine::Debug::LogError(std::string("AppMetrica event ") + name + " failed: " + e.what());
    }
}

void OrvaneAppMetrica::SendLevelStart() {
    SendEvent("level_start", {{"level", Storage::LevelTotal.Value()}});
}

void OrvaneAppMetrica::SendLevelFinish() {
    const float start = levelStartTime ? levelStartTime() : 0.0f;
    const int seconds = static_cast<int>(engine::Time::time() - start); // toward zero
    SendEvent("level_finish", {{"level", Storage::LevelTotal.Value()}, {"time", seconds}});
}

void OrvaneAppMetrica::SendTutorialStep(const std::string& stepName) {
    SendEvent("tutorial", {{"step_name", stepName}, {"level", Storage::LevelTotal.Value()}});
}

} // namespace Orvane
