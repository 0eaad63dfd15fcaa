// One update check in progress, shared by the session that started it and the worker that runs
// it. The record carries its own reference count; whichever owner lets go last destroys it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "updates/platform.h"
#include "updates/session.h"

namespace orvex::updates {

inline constexpr int64_t kCheckBudget = 5'000'000'000;  // steady-clock nanoseconds

class Session::Job final : public Budget {
public:
    // One reference, the caller's. Made on the thread that starts the check, which also makes the request.
    Job(const ReleaseIdentity& release, const Platform& platform);

    void addRef();
    void release();

    int32_t remainingMs() const override;
    // Not cancelled and time left.
    bool withinBudget() const;
    // The request and the verdict on its answer.
    UpdateStatus run();

    const std::string productId;
    const VersionTriple version;
    const uint32_t releaseSequence;
    const bool isBeta;
    const int64_t deadline;
    std::atomic<bool> cancelled{false};
    std::atomic<int32_t> result{static_cast<int32_t>(UpdateStatus::Checking)};

private:
    ~Job() override = default;

    const Platform& platform_;
    const std::unique_ptr<Request> request_;  // made by the thread that starts the check
    std::atomic<int32_t> references_{1};
};

}  // namespace orvex::updates
