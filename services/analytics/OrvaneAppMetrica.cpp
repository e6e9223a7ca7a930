/*
 * Sends the game's events to the event-analytics SDK by two routes that do the same work:
 * SendEvent takes a finished set of values, SendEventWith lets a callable write them into the
 * line. The level and tutorial events take the second route and read the level counter from
 * storage when they are sent.
 */
#include "services/analytics/OrvaneAppMetrica.h"

#include <exception>
#include <string_view>

#include "framework/persistence/Storage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/Telemetry.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

void Failed(std::string_view name, const std::exception& e) {
    // The event is lost; nothing is retried. C++ gives no stack trace to add.
    engine::Debug::LogError("AppMetrica event " + std::string(name) + " failed: " + e.what());
}

// SendEvent with the values written straight into the line (the events the game sends often).
template <typename Fill>
void SendEventWith(std::string_view name, Fill&& fill) {
    // The try covers the log line, the report and the flush, so an exception from these ends in
    // Failed and does not reach the gameplay code that sent the event.
    try {
        // The flag is tested first so that no log text is built while logging is off.
        if (engine::Debug::logEnabled) engine::Debug::Log("AppMetrica event: " + std::string(name));
        sdk::EventAnalytics::ReportEventWith(name, fill);
        sdk::EventAnalytics::SendEventsBuffer();
    } catch (const std::exception& e) {
        Failed(name, e);
    }
}

} // namespace

void OrvaneAppMetrica::SendEvent(const std::string& name, Values values) {
    try {
        if (engine::Debug::logEnabled) engine::Debug::Log("AppMetrica event: " + name);
        sdk::EventAnalytics::ReportEvent(name, std::move(values));
        sdk::EventAnalytics::SendEventsBuffer();
    } catch (const std::exception& e) {
        Failed(name, e);
    }
}

void OrvaneAppMetrica::SendLevelStart() {
    SendEventWith("level_start", [](sdk::JsonWriter& v) { v.Key("level").Int(Storage::LevelTotal.Value()); });
}

void OrvaneAppMetrica::SendLevelFinish() {
    const float start = levelStartTime ? levelStartTime() : 0.0f;
    // A level started at 12.5 and finished at 75.3 took 62.8 seconds and is sent as 62.
    const int seconds = static_cast<int>(engine::Time::time() - start); // toward zero
    SendEventWith("level_finish", [seconds](sdk::JsonWriter& v) {
        v.Key("level").Int(Storage::LevelTotal.Value()).Key("time").Int(seconds);
    });
}

void OrvaneAppMetrica::SendTutorialStep(const std::string& stepName) {
    SendEventWith("tutorial", [&stepName](sdk::JsonWriter& v) {
        v.Key("step_name").String(stepName).Key("level").Int(Storage::LevelTotal.Value());
    });
}

} // namespace Orvane
