// Seams of the client library for tests.
#pragma once

#include <cstdint>

namespace svc_testing {

// How the library resolves a host name: the first IPv4 address, in network
// byte order; false when the name does not resolve.
using Resolver = bool (*)(const char* host, uint32_t* address);
// nullptr restores the system's resolver.
void SetResolver(Resolver resolve);

}  // namespace svc_testing
