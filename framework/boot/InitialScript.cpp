/*
 * Runs the second scene's start-up as one coroutine whose steps wait for each other. Awake reads
 * the stored terms flag; StartSequence then settles the consent, the terms and the install's
 * identity, waits for the attribution client, starts the analytics and hands over to
 * LoadGameScene. The alert and consent callbacks do not resume the coroutine: they set
 * _termsAccepted or _idfaCompleted, which it tests through WaitUntil. They hold a Ref and test it,
 * as they may run after the component is gone.
 */
#include "framework/boot/InitialScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <random>

#include "framework/base/Logs.h"
#include "framework/base/OrvaneConstants.h"
#include "framework/base/PlatformUtils.h"
#include "framework/base/StartupServices.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/boot/StartupHooks.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/ui/NativeAlert.h"

namespace Orvane {

using namespace engine;
using PersistenceStorage::Storage;

void InitialScript::Awake() {
    _termsAccepted = Storage::AreTermsAccepted.Value();
    Logs::I("Initial awake");
}

void InitialScript::Start() {
    StartRoutine(StartSequence());
}

Routine InitialScript::StartSequence() {
    co_await WaitForSeconds(0.2f);
    Logs::I("Initial start");
    Logs::I("Waiting for IDFA");
    RequestIDFA();
    // Passes at once when RequestIDFA has already set the flag, as it does off the iPhone player.
    co_await WaitUntil([this] { return _idfaCompleted; });
    if (!_termsAccepted) {
        Ref<InitialScript> self(this);
        MainThreadDispatcher::Enqueue([self] {
            if (InitialScript* s = self.Get()) s->ShowNewNativeTOS();
        });
        // There is no time limit here: from this point only OnTermsAccepted sets the flag.
        co_await WaitUntil([this] { return _termsAccepted; });
    }
    // Comes before the service calls below, so the identity is settled when the attribution
    // client, the analytics and the ads start.
    Preinitialize();
    StartupServices::Call(StartupServices::initializeAttribution);
    // As long as it takes: the attribution client decides when it is done, giving up included.
    co_await WaitUntil([] { return StartupServices::AttributionInitialized(); });
    Logs::I("Orvane Attribution initialized");
    InitializeAnalytics();
    co_await WaitForSeconds(0.6f);
    StartRoutine(LoadGameScene());
}

// Each way out has to set _idfaCompleted, because StartSequence waits for it without a time limit.
// Off the iPhone player nobody is asked and the consent is stored as given.
void InitialScript::RequestIDFA() {
    if (!PlatformUtils::isApple()) {
        Storage::IDFA_Accepted.SetValue(true);
        Logs::I("Is not apple, not requesting idfa");
        _idfaCompleted = true;
        return;
    }
    Logs::I("IsApple, requesting idfa");
    Ref<InitialScript> self(this);
    auto onAccept = [self] {
        Logs::I("IDFA accepted");
        Storage::IDFA_Accepted.SetValue(true);
        if (InitialScript* s = self.Get()) s->_idfaCompleted = true;
    };
    auto onDecline = [self] {
        Logs::I("IDFA declined");
        Storage::IDFA_Accepted.SetValue(false);
        if (InitialScript* s = self.Get()) s->_idfaCompleted = true;
    };
    // Reads the earlier answer for the log alone; Storage::IDFA_Accepted keeps the value it had.
    // An empty idfaValue entry counts as False.
    auto onAlreadyDetermined = [self] {
        const bool accepted = StartupServices::idfaValue && StartupServices::idfaValue();
        Logs::I(std::string("IDFA already determined: ") + (accepted ? "True" : "False"));
        if (InitialScript* s = self.Get()) s->_idfaCompleted = true;
    };
    // Without a consent service the system has nothing to ask: the choice counts as made.
    if (!StartupServices::requestIDFA) {
        onAlreadyDetermined();
        return;
    }
    StartupServices::requestIDFA(onAccept, onDecline, onAlreadyDetermined);
}

// Opening the terms page accepts nothing, so the neutral button calls this method again and the
// choice stays open until OK. The alert is not cancelable, because StartSequence cannot go on
// without that answer.
void InitialScript::ShowNewNativeTOS() {
    Ref<InitialScript> self(this);
    NativeAlertOptions alert;
    alert.title = "Notice";
    alert.message = "Tap OK to accept our Terms of Service and Privacy Policy";
    alert.positive = {"OK", [self] {
                          if (InitialScript* s = self.Get()) s->OnTermsAccepted();
                      }};
    alert.neutral = {"ToS & Privacy Policy  ", [self] {
                         Application::OpenURL(OrvaneConstants::ORVANE_TERMS_OF_SERVICE_URL());
                         if (InitialScript* s = self.Get()) s->ShowNewNativeTOS();
                     }};
    alert.cancelable = false;
    alert.preferred = AlertButton::Positive;
    NativeAlert::Show(std::move(alert));
}

// The stored value spares later launches the alert, through Awake; the member releases the wait in
// StartSequence in this run.
void InitialScript::OnTermsAccepted() {
    Storage::AreTermsAccepted.SetValue(true);
    _termsAccepted = true;
}

// The index counts digits, not characters, so dashes before digits 8, 12, 16 and 20 land at text
// positions 8, 13, 18 and 23, where IsGuid expects them. The variant digit keeps its two low bits:
// a drawn 13 becomes 8 | 1 = 9, and the result is one of 8, 9, a or b.
std::string InitialScript::NewGuid() {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    static const char* kHex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        int d = digit(device);
        if (i == 12) d = 4;           // version 4: random
        if (i == 16) d = 8 | (d & 3); // the standard variant
        id += kHex[d];
    }
    return id;
}

// Tests the shape alone: upper-case digits pass, and so does any version or variant digit.
bool InitialScript::IsGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Midnight and noon both give hour 12, and 13:05:09 reads 01:05:09, so the text cannot tell
// morning from afternoon. A year past 9999 makes the text longer than 19 characters and yields an
// empty string, which Preinitialize treats as no date on the next launch.
std::string InitialScript::FormatInstallDate(std::chrono::system_clock::time_point utc) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm)) return "";
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, hour12, tm.tm_min, tm.tm_sec);
    if (n != 19) return "";
    return buf;
}

bool InitialScript::IsInstallDate(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (text.size() != 19) return false;
    // The tail character makes the count 7 when anything follows the seconds, so exactly 6 means
    // the whole text was read.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    // sscanf also takes blanks and signs as part of a number, as in "2024- 1-05", so each digit
    // position is checked by itself. This also rules out negative values, which is why minutes and
    // seconds need no lower bound below.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 1 && h <= 12 && mi <= 59 && s <= 60;
}

void InitialScript::Preinitialize() {
    Logs::I("Preinitializing values");
    const std::string userId = Storage::UserId.Value();
    if (userId.empty())
        Storage::UserId.SetValue(NewGuid());
    else if (!IsGuid(userId))
        // Kept as it is: the services know the install by it.
        Debug::LogWarning("The stored user id is not a GUID; it is kept as it is");
    // An exception while reading or storing the date ends here, so the cohort call below still
    // runs.
    try {
        const std::string date = Storage::USInstallationDate.Value();
        if (date.empty())
            Storage::USInstallationDate.SetValue(FormatInstallDate(std::chrono::system_clock::now()));
        else if (!IsInstallDate(date))
            Debug::LogWarning("The stored installation date \"" + date +
                              "\" is not of the form yyyy-MM-dd hh:mm:ss; it is kept as it is");
    } catch (...) {
        // The date stays as it was: nothing is reported.
    }
    StartupServices::Call(StartupServices::initializeAB);
}

void InitialScript::InitializeAnalytics() {
    Logs::I("Initializing analytics");
    StartupServices::Call(StartupServices::initializeFB);
    StartupServices::Call(StartupServices::initializeGA);
    StartupServices::Call(StartupServices::initializeAds);
}

Routine InitialScript::LoadGameScene() {
    co_await NextFrame();
    std::shared_ptr<AsyncOperation> op = StartupHooks::LoadSceneAsync(MAIN_SCENE_NAME);
    // Holds the loaded scene back until the loop below has seen the load reach 0.9.
    op->allowSceneActivation = false;
    sceneLoadingStartTime = Time::time();
    // The second scene goes when the game scene activates, and this sequence with it, so the
    // bar's last step to full is seen only when the game scene loads while this scene lives on.
    for (;;) {
        if (op->isDone) {
            LoadingCanvas::SetProgress(1);
            co_return;
        }
        const float t = Time::time() - sceneLoadingStartTime;
        // Follows the clock, not the load: from 0.4, where the first scene's bar ends, to 0.9
        // after 7 s. At 3.5 s it shows 0.65, and a slower load stays at 0.9.
        LoadingCanvas::SetProgress(0.4f + (0.9f - 0.4f) * std::min(t, 7.0f) / 7.0f);
        co_await WaitForSeconds(0.1f);
        if (op->progress >= 0.9f) op->allowSceneActivation = true;
        co_await NextFrame();
    }
}

// Leaves out _termsAccepted, which Awake fills from storage.
void InitialScript::Describe(TypeBuilder<InitialScript>& t) {
    t.Field("_idfaCompleted", &InitialScript::_idfaCompleted)
        .Field("sceneLoadingStartTime", &InitialScript::sceneLoadingStartTime);
}

} // namespace Orvane
