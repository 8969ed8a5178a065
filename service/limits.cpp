#include "service/limits.h"

#include <sys/resource.h>

#include <algorithm>

ServiceLimits LimitsForDescriptors(uint64_t descriptors) {
    // Listeners, standard streams, the print daemon's start and libraries.
    const uint64_t reserve = std::min<uint64_t>(64, descriptors / 4);
    const uint64_t usable = descriptors - reserve;
    // A session holds its socket and at most three files while it works, and
    // sessions being closed to make room linger briefly: five per session.
    // What remains goes mostly to the spool replies, which hold their job files.
    ServiceLimits limits;
    limits.sessions = static_cast<size_t>(std::clamp<uint64_t>(usable / 10, 1, 4096));
    limits.spoolFiles = static_cast<size_t>(std::max<uint64_t>(usable * 3 / 8, 1));
    return limits;
}

ServiceLimits LimitsOfThisProcess() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return LimitsForDescriptors(1024);
    return LimitsForDescriptors(limit.rlim_cur == RLIM_INFINITY ? uint64_t{1} << 20
                                                                : limit.rlim_cur);
}

void DescriptorBudget::SetTotal(size_t total) {
    std::lock_guard<std::mutex> hold(lock_);
    total_ = total;
}

size_t DescriptorBudget::Total() {
    std::lock_guard<std::mutex> hold(lock_);
    return total_;
}

bool DescriptorBudget::Take(size_t n, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(lock_);
    if (n > total_) return false;
    if (!freed_.wait_until(hold, deadline, [&] { return used_ + n <= total_; })) return false;
    used_ += n;
    return true;
}

void DescriptorBudget::Give(size_t n) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        used_ -= std::min(n, used_);
    }
    freed_.notify_all();
}
