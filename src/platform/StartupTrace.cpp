#include "platform/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/resource.h>

namespace platform::StartupTrace {

namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Origin {
    bool enabled = false;
    long long nanoseconds = 0;
};

Origin readOrigin() {
    const char *given = std::getenv("KELVORA_STARTUP_TRACE");
    if (!given || !*given)
        return {};
    char *end = nullptr;
    const long long exec = std::strtoll(given, &end, 10);
    const bool isExecTime = end && *end == '\0' && exec > 1;
    return {true, isExecTime ? exec : monotonicNanoseconds()};
}

const Origin &origin() {
    static const Origin read = readOrigin();
    return read;
}

} // namespace

bool isEnabled() {
    return origin().enabled;
}

void mark(const char *stage) {
    if (!isEnabled())
        return;
    const double milliseconds = double(monotonicNanoseconds() - origin().nanoseconds) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double processorMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::fprintf(stderr, "kelvora startup: %8.2f ms  %s  [cpu %.1f ms, faults %ld]\n", milliseconds,
                 stage, processorMs, usage.ru_minflt + usage.ru_majflt);
    if (const char *end = std::getenv("KELVORA_STARTUP_TRACE_END");
        end && std::strcmp(end, stage) == 0)
        std::_Exit(0);
}

} // namespace platform::StartupTrace
