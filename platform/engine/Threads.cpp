/*
 * Asks the system how many processors the process may use, and on Linux lowers the calling
 * thread's claim to them.
 */
#include "platform/engine/Threads.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

std::size_t UsableCpus() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
#endif
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void RunInBackground() {
#ifdef __linux__
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    // Linux keeps a nice value per thread, so passing the thread's own id leaves the other threads
    // unchanged.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}

} // namespace engine
