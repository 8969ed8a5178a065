// Time and randomness that reach a file (dates in headers, random fillers)
// come through these seams, so that tests can fix them. Each plug-in links its
// own copy: fixing one plug-in's clock leaves the others alone.
#pragma once

#include <cstdint>
#include <ctime>

namespace oxa {

using ClockFn = time_t (*)();
using SeedFn = uint32_t (*)();

// Null puts back the system's clock, and seeds from it.
void SetClock(ClockFn clock);
void SetSeedSource(SeedFn seed);

time_t Now();
// A new seed on every call, even within one second.
uint32_t NewSeed();

}  // namespace oxa
