// The event-analytics wrapper: every event of the game goes to the event-analytics SDK through
// SendEvent, which logs it, reports it and flushes the SDK's buffer at once. A failure is logged,
// never thrown.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace Orvane {

class OrvaneAppMetrica {
public:
    using Values = nlohmann::ordered_json; // keys to texts, whole numbers, numbers or null, in order

    static void SendEvent(const std::string& name, Values values);
    // "level_start" with the raw level counter.
    static void SendLevelStart();
    // "level_finish" with the level counter and the whole seconds of game time the level took.
    static void SendLevelFinish();
    // "tutorial" with the step's name and the level counter.
    static void SendTutorialStep(const std::string& stepName);

    // The live game manager's LevelStartTime (game time); the gameplay answers it when its types
    // are registered. Without an answer a level counts from game time 0.
    static inline std::function<float()> levelStartTime{};
};

} // namespace Orvane
