// Waiting in tests for something another thread or process does.
#pragma once

#include <chrono>
#include <thread>

namespace kex::testing {

// Waits, five seconds at most, until `done()` holds; its last answer.
template <class F>
bool Eventually(F done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace kex::testing
