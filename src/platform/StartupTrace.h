#pragma once

namespace platform {

// Where a launch spends its time before the first window shows: each mark writes the time since
// the launch began and the stage reached to the standard error. Off (and free) unless
// KELVORA_STARTUP_TRACE is set: to the monotonic clock's reading in nanoseconds at the program's
// exec (bench/startup's probe gives it), the times count from the exec; to anything else, from
// the first mark. Each mark gives the processor time and the page faults so far too: on a busy
// machine they say more than the wall time. KELVORA_STARTUP_TRACE_END names a mark at which the
// process ends at once (to profile a launch up to a stage).
namespace StartupTrace {

bool isEnabled();
void mark(const char *stage);

} // namespace StartupTrace

} // namespace platform
