// Support library: programs, child processes, threads, sleeping, hidden
// temporary names, disk and memory status, and a console for diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>

// A child program connected through two pipes; owned by the caller from
// Sys_OpenChild to Sys_CloseChild.
struct Sys_Child {
    int from_child;  // read end: the child's standard output
    int to_child;    // write end: the child's standard input
    int pid;
};

// Starts `path` with the arguments that follow (ended by nullptr) without
// waiting for it. Every argument reaches the program as it is, blanks included;
// the program sees only the descriptors 0 to 2. The library reaps the child
// when it ends. Returns the process id, or -1 when it cannot be started.
intptr_t Sys_RunProgram(const char* path, ...);
// The same with an argument vector (argv[0] is the program's own name entry).
intptr_t Sys_RunProgramV(const char* path, const char* const* argv);

// Starts `path` with the given argument vector, its standard input and output
// on the given descriptors (-1 keeps this process's). The caller reaps it with
// Sys_WaitProgram. Returns the process id, or -1.
intptr_t Sys_SpawnProgram(const char* path, const char* const* argv, int stdin_fd, int stdout_fd);
// Waits for a child started by Sys_SpawnProgram; its exit status, or -1.
int Sys_WaitProgram(intptr_t pid);

// Starts `path` with its standard input and output on pipes to this process
// (standard error is shared). Arguments end with nullptr. nullptr on failure.
Sys_Child* Sys_OpenChild(const char* path, ...);
// n when exactly n bytes arrived from the child, 0 otherwise.
size_t Sys_ReadChild(Sys_Child* child, void* buffer, size_t n);
// Bytes taken by one write to the child's input; 0 on failure.
size_t Sys_WriteChild(Sys_Child* child, const void* buffer, size_t n);
// Closes both pipes, ends the child and reaps it. Non-zero on success.
int Sys_CloseChild(Sys_Child* child);

// Starts `routine(arg)` on a new detached thread. Returns a non-negative
// handle, or -1 when the thread cannot be started.
intptr_t Sys_StartThread(void (*routine)(void*), void* arg);
// Ends the calling thread.
[[noreturn]] void Sys_EndThread();
// Sleeps; 0 returns at once.
void Sys_Sleep(unsigned milliseconds);

// "<HOME>/.<hex><hex>.<suffix>" naming no existing file. The buffer belongs to
// the calling thread and is overwritten by its next call.
const char* Sys_MakeHiddenTempName(const char* suffix);
// Seam for tests: the seconds and the random numbers that go into the name
// (nullptr restores the clock and the library's generator).
void Sys_SetTempNameSources(uint32_t (*seconds)(), uint32_t (*random)());

// Size and free space of the file system of the current directory.
int Sys_GetDiskSpace(uint64_t* total, uint64_t* available);
void Sys_GetMemoryStatus(uint64_t* total_physical, uint64_t* available_physical,
                         uint64_t* total_swap, uint64_t* available_swap);
// Sets the access and modification times (seconds since 1970). 0 on success,
// -1 when the file cannot be changed.
int Sys_SetFileTimes(const char* path, int64_t access_time, int64_t modification_time);

// The diagnostics stream (standard output); Sys_ConsolePrintf writes at most
// 255 characters per call and returns the write's result (-1 before
// Sys_OpenConsole).
int Sys_OpenConsole();
int Sys_ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Entry points kept for the library's interface; they do nothing.
int Sys_StubReturnUnset();
int Sys_StubReturnZero();
void Sys_StubVoid();
