// Support library: moving a complete file over its target so that the result
// survives a crash of the machine.
#pragma once

// Syncs `fd` (the complete new file) to disk, renames `from` to `to` (both
// relative to `dir_fd`, or to the working directory with AT_FDCWD) and then
// syncs the directory that holds `to`, so that neither the data nor the new
// name can be lost once this returns. 0, or -1 with errno; a failed sync of
// the file leaves `to` untouched.
int Sys_DurableRename(int fd, int dir_fd, const char* from, const char* to);

// The same for a file already written and closed: opens `from` to sync it.
int Sys_DurableRenamePath(const char* from, const char* to);

// Seam for tests: the call that syncs a descriptor (nullptr restores fsync).
void Sys_SetSyncFunction(int (*sync)(int fd));
