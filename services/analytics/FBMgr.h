// The start of the social SDK: app activation and its three tracking switches.
#pragma once

#include <functional>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class FBMgr : public SceneSingleton<FBMgr> {
public:
    void Initialize();
    static void Describe(engine::TypeBuilder<FBMgr>& t);

protected:
    void Awake() override;
};

// Tracking consent of the phone's system. This build has the stub: nothing is asked, no callback
// runs, and the consent reads as not given.
class ATTConsent : public SceneSingleton<ATTConsent> {
public:
    bool IsIDFACheckRunning = false;
    std::function<void()> onAccept, onDecline;

    void RequestIDFA(std::function<void()> accept, std::function<void()> decline,
                     std::function<void()> alreadyDetermined);
    bool GetIDFAValue() const { return false; }
    static void Describe(engine::TypeBuilder<ATTConsent>& t);
};

} // namespace Orvane
