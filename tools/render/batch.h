// Runs a batch of independent jobs on up to `workers` threads, each job taken by the next free one;
// a job that fails does not stop the others.
#pragma once

#include <cstddef>
#include <functional>

namespace lumeokit::render {

// job(i) returns whether job i succeeded; the result is the number that failed.
size_t runBatch(size_t jobs, unsigned workers, const std::function<bool(size_t)>& job);

}  // namespace lumeokit::render
