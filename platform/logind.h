#pragma once
// The login manager's view of who sits at the machine, over the system bus.
#include <cstdint>
#include <optional>

namespace platform {

// The owner of the active, local, graphical user session (org.freedesktop.login1); nullopt when there is
// none, it is root's, or no login manager answers within two seconds.
std::optional<uint32_t> activeGraphicalSessionUser();

}  // namespace platform
