// What one server may hold open at once, so that it never runs out of
// descriptors whatever its peers do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

struct ServiceLimits {
    size_t sessions;    // concurrent sessions
    size_t spoolFiles;  // job files that the spool replies of all sessions hold open together
};

// The limits for a process that may hold `descriptors` open.
ServiceLimits LimitsForDescriptors(uint64_t descriptors);
// The limits under this process's descriptor limit.
ServiceLimits LimitsOfThisProcess();

// A count of descriptors shared by the sessions.
class DescriptorBudget {
public:
    void SetTotal(size_t total);
    size_t Total();
    // Takes n, waiting until `deadline` for them to come free; false when they did not.
    bool Take(size_t n, std::chrono::steady_clock::time_point deadline);
    void Give(size_t n);

private:
    std::mutex lock_;
    std::condition_variable freed_;
    size_t total_ = 0;
    size_t used_ = 0;
};
