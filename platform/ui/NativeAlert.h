// The platform's native alert dialog: a title, a message and up to two buttons. The phone shows
// it over the game; the headless host only records it, and tests (or a desktop host) answer it
// by "tapping" one of its buttons.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct NativeAlertButton {
    std::string label; // empty: the button is absent
    std::function<void()> onClick;
};

enum class AlertButton { Positive, Neutral };

struct NativeAlertOptions {
    std::string title;
    std::string message;
    NativeAlertButton positive;
    NativeAlertButton neutral;
    // Android: whether the back key closes the alert without an answer.
    bool cancelable = false;
    // iOS: the button drawn as the preferred one.
    AlertButton preferred = AlertButton::Positive;
};

class NativeAlert {
public:
    // What was shown, for tests and logs.
    struct Record {
        std::string title, message, positiveLabel, neutralLabel;
        bool cancelable = false;
        AlertButton preferred = AlertButton::Positive;
    };

    // Shows an alert; one already up is replaced.
    static void Show(NativeAlertOptions options);
    static bool IsShowing();
    // The alert up now; null when none.
    static const NativeAlertOptions* Current();
    // Every alert shown since the last reset, in order.
    static const std::vector<Record>& Shown();
    // Taps a button of the alert up now: it closes, then the button's action runs (and may show
    // another alert). False when no alert is up or it has no such button.
    static bool Answer(AlertButton button);
    // The back key: closes a cancelable alert without running an action; true when it closed.
    static bool Cancel();
    // A host that draws alerts is told of each one shown.
    static inline std::function<void(const NativeAlertOptions&)> onShow{};
    static void Reset();
};

} // namespace engine
