#pragma once
// File metadata kept by the desktop session (GIO's "metadata::" attributes). Any thread.
#include <string>

namespace platform {

enum class TrustMark {
    Marked,       // the launcher is trusted: the desktop starts it without asking
    Unsupported,  // the session keeps no file metadata (no GVFS metadata service): nothing to do
    Failed,       // the store is there but refused; see `error`
};

// Marks a desktop-entry file on the user's desktop as a trusted launcher ("metadata::trusted").
TrustMark markTrustedLauncher(const std::string& path, std::string* error = nullptr);

}  // namespace platform
