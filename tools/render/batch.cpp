/*
 * Hands job indices out from one shared atomic counter, so each index goes to exactly one thread
 * and a slow job holds up only the thread that runs it.
 */
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace lumeokit::render {

size_t runBatch(size_t jobs, unsigned workers, const std::function<bool(size_t)>& job) {
    std::atomic<size_t> next{0}, failed{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs;)
            if (!job(i)) ++failed;
    };
    const size_t threads = std::min<size_t>(std::max(1u, workers), jobs);
    // With one worker, or at most one job, the calling thread does the work and no thread is
    // started.
    if (threads <= 1) {
        work();
        return failed;
    }
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return failed;
}

}  // namespace lumeokit::render
