/*
 * Keeps one process-wide alert slot and a log of what was shown. Show fills both, while Answer and
 * Cancel empty just the slot, so the log lasts until Reset. Drawing is left to the host, which
 * gets a reference into the slot through onShow.
 */
#include "platform/ui/NativeAlert.h"

#include <optional>

namespace engine {

namespace {
struct State {
    std::optional<NativeAlertOptions> current;
    std::vector<NativeAlert::Record> shown;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void NativeAlert::Show(NativeAlertOptions o) {
    // Recorded first, because the move below takes the strings out of o.
    S().shown.push_back({o.title, o.message, o.positive.label, o.neutral.label, o.cancelable, o.preferred});
    S().current = std::move(o);
    if (onShow) onShow(*S().current);
}

bool NativeAlert::IsShowing() {
    return S().current.has_value();
}

const NativeAlertOptions* NativeAlert::Current() {
    return S().current ? &*S().current : nullptr;
}

const std::vector<NativeAlert::Record>& NativeAlert::Shown() {
    return S().shown;
}

bool NativeAlert::Answer(AlertButton button) {
    if (!S().current) return false;
    NativeAlertButton& b = button == AlertButton::Positive ? S().current->positive : S().current->neutral;
    if (b.label.empty()) return false;
    // Taken out before the reset, which destroys the button that b refers to.
    std::function<void()> action = std::move(b.onClick);
    S().current.reset(); // closed before the action, which may show the next alert
    if (action) action();
    return true;
}

bool NativeAlert::Cancel() {
    if (!S().current || !S().current->cancelable) return false;
    S().current.reset();
    return true;
}

void NativeAlert::Reset() {
    S() = State{}; // the host's onShow stays
}

} // namespace engine
