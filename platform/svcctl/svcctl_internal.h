// Shared by the two halves of the layer.
#pragma once

namespace kex::svcctl::detail {

// Records the calling thread's error number; returns false.
bool Fail(int error);

}  // namespace kex::svcctl::detail
