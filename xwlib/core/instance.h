// The single-instance lock: one lock file per application name and user.
#pragma once

#include <string>

namespace xw {

// The lock file's path: "XW_<name>" in $XDG_RUNTIME_DIR, else a per-user name
// in the temporary directory. Characters other than letters, digits, '.', '-'
// and '_' in the name become '_'.
std::string InstanceLockPath(const std::string& app);

// Takes the lock and keeps it for the life of the process. False only when
// another process (or an earlier call) holds it.
bool TakeInstanceLock(const std::string& app);

}  // namespace xw
