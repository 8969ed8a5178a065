#include "imagefmt/plugin_clock.h"

#include <time.h>

#include <atomic>

namespace oxa {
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

}  // namespace oxa
