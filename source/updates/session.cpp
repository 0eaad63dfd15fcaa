#include "updates/session.h"

#include <atomic>

#include "updates/job.h"
#include "updates/product_id.h"

namespace orvex::updates {

namespace {

// At most one check in the whole module, whatever the number of sessions.
std::atomic<bool> checkInFlight{false};

// Carries the worker's own job reference into the worker.
struct WorkerContext {
    Work work;
    Session::Job* job;
};

void workerCallback(Work& work) {
    WorkerContext* context = reinterpret_cast<WorkerContext*>(&work);
    Session::Job& job = *context->job;
    UpdateStatus status = UpdateStatus::Failed;
    if (job.withinBudget()) {
        try {
            status = job.run();
        } catch (...) {
            status = UpdateStatus::Failed;
        }
    }
    // A cancelled or late job keeps Checking; poll reports it as failed itself.
    if (job.withinBudget()) job.result.store(static_cast<int32_t>(status), std::memory_order_release);
    job.release();
    delete context;
    checkInFlight.store(false, std::memory_order_release);
}

// The submitted job, holding the caller's reference besides the worker's; null when nothing runs.
Session::Job* launch(const ReleaseIdentity& release, const Platform& platform) {
    Session::Job* job = nullptr;
    WorkerContext* context = nullptr;
    try {
        job = new Session::Job(release, platform);
        context = new WorkerContext{{&workerCallback}, job};
    } catch (...) {
        if (job != nullptr) job->release();
        return nullptr;
    }
    job->addRef();  // the worker context's
    if (platform.scheduler().submit(context->work)) return job;
    job->release();
    delete context;
    job->release();
    return nullptr;
}

}  // namespace

Session::Session() : platform_(systemPlatform()) {}
Session::Session(const Platform& platform) : platform_(&platform) {}
Session::~Session() { cancel(); }

bool Session::start(const ReleaseIdentity& release) {
    if (job_ != nullptr || platform_ == nullptr) return false;
    if (!isValidProductId(release.productId) || release.releaseSequence == 0) return false;
    if (checkInFlight.exchange(true)) return false;
    job_ = launch(release, *platform_);
    if (job_ == nullptr) checkInFlight.store(false, std::memory_order_release);
    return job_ != nullptr;
}

UpdateStatus Session::poll() {
    if (job_ == nullptr) return UpdateStatus::Idle;
    auto status = static_cast<UpdateStatus>(job_->result.load(std::memory_order_acquire));
    if (status == UpdateStatus::Checking) {
        if (job_->withinBudget()) return UpdateStatus::Checking;
        job_->cancelled.store(true);
        status = UpdateStatus::Failed;
    }
    job_->release();
    job_ = nullptr;
    return status;
}

void Session::cancel() {
    if (job_ == nullptr) return;
    job_->cancelled.store(true);
    job_->release();
    job_ = nullptr;
}

}  // namespace orvex::updates
