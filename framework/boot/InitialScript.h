// The second scene's start-up: tracking consent, the terms of service, the install's identity,
// the attribution client, the analytics and the ads, then the load of the game scene.
#pragma once

#include <chrono>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class InitialScript : public engine::Behaviour {
public:
    static inline const std::string MAIN_SCENE_NAME = "Orvane_MainScene";
    // The tracking-consent step has ended.
    bool _idfaCompleted = false;
    // Game time at which the game scene's load started.
    float sceneLoadingStartTime = 0;

    // The terms have been accepted, in this run or an earlier one.
    bool TermsAccepted() const { return _termsAccepted; }

    // The terms alert: "OK" accepts, the neutral button opens the terms page and asks again.
    void ShowNewNativeTOS();
    void OnTermsAccepted();
    void RequestIDFA();
    // The install's identity (user id, installation date) once, then the test cohort.
    void Preinitialize();
    void InitializeAnalytics();

    // The installation date as stored: "yyyy-MM-dd hh:mm:ss" in UTC, hours on the 12-hour clock
    // (01 to 12) without an AM/PM marker. Empty when the time cannot be formatted.
    static std::string FormatInstallDate(std::chrono::system_clock::time_point utc);
    // A new random GUID: 32 lowercase hexadecimal digits in groups of 8-4-4-4-12.
    static std::string NewGuid();
    // Whether a stored user id or installation date reads as the forms above.
    static bool IsGuid(const std::string& text);
    static bool IsInstallDate(const std::string& text);

    static void Describe(engine::TypeBuilder<InitialScript>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine StartSequence();
    engine::Routine LoadGameScene();
    bool _termsAccepted = false;
};

} // namespace Orvane
