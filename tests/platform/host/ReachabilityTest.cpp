// Internet reachability as the host reports it: the machine's interfaces, read at most once a
// second, and the fixed answer tests can give the game.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/host/Reachability.h"

namespace {

using engine::Application;
using engine::ReachabilityProbe;
using namespace std::chrono_literals;

TEST(ReachabilityProbe, ReadsTheInterfacesAtMostOnceASecond) {
    int reads = 0;
    bool up = true;
    ReachabilityProbe::Clock::time_point now{};
    ReachabilityProbe probe([&] { return ++reads, up; }, [&] { return now; });
    struct Step {
        std::chrono::milliseconds at;
        bool interfacesUp;
        bool answer;
        int reads;
    } steps[] = {
        {0ms, true, true, 1},                                 // the first question reads
        {500ms, false, true, 1},                              // within the second: the last answer
        {999ms, false, true, 1},   {1000ms, false, false, 2}, // a second old: read again
        {1200ms, true, false, 2},  {2000ms, true, true, 3},
        {9000ms, false, false, 4}, // long after: one read, not one per second missed
    };
    for (const Step& s : steps) {
        now = ReachabilityProbe::Clock::time_point{} + s.at;
        up = s.interfacesUp;
        EXPECT_EQ(probe.Reachable(), s.answer) << s.at.count() << " ms";
        EXPECT_EQ(reads, s.reads) << s.at.count() << " ms";
    }
}

TEST(ApplicationReachability, TheOverrideWinsOverTheHostsAnswer) {
    Application::SetReachabilityProvider(nullptr);
    EXPECT_TRUE(Application::InternetReachable()); // no host: reachable, as before
    bool hostSays = false;
    Application::SetReachabilityProvider([&] { return hostSays; });
    EXPECT_FALSE(Application::InternetReachable());
    hostSays = true;
    EXPECT_TRUE(Application::InternetReachable());
    Application::SetReachabilityOverride(0);
    EXPECT_FALSE(Application::InternetReachable());
    hostSays = false;
    Application::SetReachabilityOverride(1);
    EXPECT_TRUE(Application::InternetReachable());
    Application::SetReachabilityOverride(-1);
    EXPECT_FALSE(Application::InternetReachable());
    Application::SetReachabilityProvider(nullptr);
}

TEST(ApplicationReachability, TheHostsProbeAnswersFromThisMachine) {
    engine::InstallReachabilityProbe();
    EXPECT_EQ(Application::InternetReachable(), engine::AnyInterfaceReachable());
    Application::SetReachabilityProvider(nullptr);
}

// In a network namespace of its own a process has only a loopback interface, which is no way
// out even when it is up with its addresses.
TEST(ApplicationReachability, OnlyALoopbackIsUnreachable) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq lo{};
        std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
        if (fd < 0 || ioctl(fd, SIOCGIFFLAGS, &lo) != 0) _exit(77);
        lo.ifr_flags = short(lo.ifr_flags | IFF_UP);
        if (ioctl(fd, SIOCSIFFLAGS, &lo) != 0) _exit(77);
        close(fd);
        _exit(engine::AnyInterfaceReachable() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace may be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
