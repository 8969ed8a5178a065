// Stork proprietary plug-in: the variant by name, and the clock and seed that
// tests fix.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>

#include "plugins/hollin/hollin_state.h"

namespace hollin {
namespace {

ClockFn g_clock = nullptr;
SeedFn g_seed = nullptr;

// Nanoseconds of the clock and a count of the calls: two writes, even in the
// same second, fill differently.
uint32_t TimeSeed() {
    static std::atomic<uint32_t> calls{0};
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint32_t>(ts.tv_sec) * 2654435761u ^ static_cast<uint32_t>(ts.tv_nsec) ^
           (calls++ * 40503u);
}

}  // namespace

void SetClock(ClockFn clock) {
    g_clock = clock;
}
void SetSeedSource(SeedFn seed) {
    g_seed = seed;
}
time_t Now() {
    return g_clock ? g_clock() : std::time(nullptr);
}
uint32_t NewSeed() {
    return g_seed ? g_seed() : TimeSeed();
}

std::string_view FileExtension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view extension) {
    const std::string_view ext = FileExtension(path);
    if (ext.size() != extension.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    std::string out(path.substr(0, path.size() - FileExtension(path).size()));
    out += extension;
    return out;
}

bool TargetWritable(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return errno == ENOENT;
}

}  // namespace hollin
