// Hidden temporary names, disk and memory status, file times and the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <random>

#include "support/sys.h"
#include "support/sys_proc.h"

namespace {

uint32_t ClockSeconds() {
    return static_cast<uint32_t>(time(nullptr));
}

uint32_t LibraryRandom() {
    thread_local std::minstd_rand generator{std::random_device{}()};
    // One generator per thread, seeded once. Masking to 15 bits keeps the random part of a temp
    // name at 7FFF hex or below.
    return static_cast<uint32_t>(generator() & 0x7fff);
}

// These are the sources Sys_SetTempNameSources replaces. Atomics let them be swapped while other
// threads are building names.
std::atomic<uint32_t (*)()> g_seconds{ClockSeconds};
std::atomic<uint32_t (*)()> g_random{LibraryRandom};

// Stays -1 until Sys_OpenConsole runs, so Sys_ConsolePrintf prints nothing before that.
std::atomic<int> g_console{-1};

void Store(uint64_t* out, uint64_t value) {
    if (out) *out = value;
}

}  // namespace

const char* Sys_MakeHiddenTempName(const char* suffix) {
    // Each thread has its own buffer, so the returned name stays valid until the same thread's
    // next call.
    thread_local char buffer[504];
    const char* home = Sys_GetNamedDir("HOME");
    if (!home) home = ".";
    if (!suffix) suffix = "";
    struct stat st;
    do {
        // Example: seconds 0x10, random 0x2B and suffix "tmp" give "<home>/.102B.tmp".
        snprintf(buffer, sizeof buffer, "%s/.%X%X.%s", home, g_seconds.load()(), g_random.load()(),
                 suffix);
    } while (lstat(buffer, &st) == 0);
    return buffer;
}

void Sys_SetTempNameSources(uint32_t (*seconds)(), uint32_t (*random)()) {
    g_seconds = seconds ? seconds : ClockSeconds;
    g_random = random ? random : LibraryRandom;
}

int Sys_GetDiskSpace(uint64_t* total, uint64_t* available) {
    struct statvfs fs;
    // Measures the file system holding the working directory. On failure it returns 0 and leaves
    // the outputs untouched. f_bavail counts only the blocks open to unprivileged users.
    if (statvfs(".", &fs) != 0) return 0;
    Store(total, static_cast<uint64_t>(fs.f_frsize) * fs.f_blocks);
    Store(available, static_cast<uint64_t>(fs.f_frsize) * fs.f_bavail);
    return 1;
}

void Sys_GetMemoryStatus(uint64_t* total_physical, uint64_t* available_physical,
                         uint64_t* total_swap, uint64_t* available_swap) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return;
    // mem_unit scales every count, and a zero unit is taken as 1. Buffer memory counts as
    // available.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    Store(total_physical, info.totalram * unit);
    Store(available_physical, (info.freeram + info.bufferram) * unit);
    Store(total_swap, info.totalswap * unit);
    Store(available_swap, info.freeswap * unit);
}

int Sys_SetFileTimes(const char* path, int64_t access_time, int64_t modification_time) {
    if (!path) return -1;
    const timespec times[2] = {{static_cast<time_t>(access_time), 0},
                               {static_cast<time_t>(modification_time), 0}};
    // Fractions of a second are set to 0, and symbolic links are followed.
    return utimensat(AT_FDCWD, path, times, 0) == 0 ? 0 : -1;
}

int Sys_OpenConsole() {
    g_console = STDOUT_FILENO;
    return STDOUT_FILENO;
}

int Sys_ConsolePrintf(const char* format, ...) {
    const int fd = g_console.load();
    if (fd < 0 || !format) return -1;
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return -1;
    // vsnprintf reports the full length even when it cuts the text. Clamping to 255 sends only the
    // bytes actually written.
    const size_t length =
        static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
    return static_cast<int>(write(fd, text, length));
}

int Sys_StubReturnUnset() {
    return 0;
}
int Sys_StubReturnZero() {
    return 0;
}
void Sys_StubVoid() {}
