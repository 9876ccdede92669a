#pragma once
// Helpers shared by the process sources. Internal to platform/.
#include <chrono>

namespace platform {

// A pidfd for `pid`, or -1 with errno (ENOSYS where the kernel offers none).
int pidfdOpen(int pid);
// Signals through a pidfd: 0, or -1 with errno.
int pidfdSignal(int fd, int sig);
// Milliseconds until `deadline`, 0 once it has passed.
int msLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace platform
