#pragma once
// Folders that no other user can change under us.
//
// A folder is trusted when every folder from "/" down to it belongs to the calling user or to root and no
// group or other user may write to it. A folder others may write to is allowed on the way only when it is
// sticky (as a shared disk or /tmp is), since then nobody but us and root can rename or remove what we
// keep in it; the folder itself never. A symbolic link on the way counts only when it lies in a folder
// nobody else writes to, and then its target is judged by the same rules.
#include <string>

namespace platform {

// "" when `path` (absolute, UTF-8) is trusted as far as it exists (what is missing would be ours); else
// why not, naming the folder ("/srv/Nimbaro is owned by user 1001").
std::string folderRefusal(const std::string& path);

// Opens the trusted folder `path`, making what is missing (mode 0755, one folder at a time, each checked
// after it was made). The descriptor (O_PATH, close-on-exec) or -1 with `refusal` set, or with errno in
// `error` when a system call failed.
int openTrustedFolder(const std::string& path, std::string* refusal, int* error = nullptr);
void closeFolder(int fd);

}  // namespace platform
