/*
 * Judges reachability from the local network interfaces, sending no packet, and reuses a reading
 * until it is kRefresh old.
 */
#include "platform/host/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

#include "platform/engine/Camera.h"

namespace engine {

bool AnyInterfaceReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // getifaddrs may list an interface with a null address, which the family read below would
        // dereference.
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        const bool up = (i->ifa_flags & IFF_UP) != 0;
        found = up && (i->ifa_flags & IFF_LOOPBACK) == 0 && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return found;
}

bool ReachabilityProbe::Reachable() {
    const Clock::time_point now = now_();
    // Until known_ is set, readAt_ holds no reading's time, so the first call must read.
    if (!known_ || now - readAt_ >= kRefresh) {
        reachable_ = read_();
        readAt_ = now;
        known_ = true;
    }
    return reachable_;
}

void InstallReachabilityProbe() {
    auto probe = std::make_shared<ReachabilityProbe>();
    // The captured shared_ptr keeps the probe and its cached reading alive between calls.
    Application::SetReachabilityProvider([probe] { return probe->Reachable(); });
}

} // namespace engine
