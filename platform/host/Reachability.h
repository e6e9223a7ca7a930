// Whether the internet can be reached, as the machine's network interfaces tell: an interface
// that is up, is not the loopback and has an address. Asked often (the game reads it every
// frame it needs it), the interfaces are read at most once a second.
#pragma once

#include <chrono>
#include <functional>

namespace engine {

// Reads the interfaces now (getifaddrs): true when one is up, not loopback, with an IPv4 or
// IPv6 address.
bool AnyInterfaceReachable();

class ReachabilityProbe {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kRefresh = std::chrono::seconds(1);

    // `read` answers from the interfaces (AnyInterfaceReachable by default); `now` is the clock.
    explicit ReachabilityProbe(std::function<bool()> read = AnyInterfaceReachable,
                               std::function<Clock::time_point()> now = Clock::now)
        : read_(std::move(read)), now_(std::move(now)) {}
    // The last answer, read again once it is a second old.
    bool Reachable();

private:
    std::function<bool()> read_;
    std::function<Clock::time_point()> now_;
    bool known_ = false, reachable_ = false;
    Clock::time_point readAt_{};
};

// Makes Application::InternetReachable ask a probe of the machine's interfaces (the hosts do).
void InstallReachabilityProbe();

} // namespace engine
