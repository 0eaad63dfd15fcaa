// The editor's handle on one update check: start it, poll it on the window timer, abandon it.
// All three operations belong to the UI thread and never wait for the worker.
#pragma once

#include "updates/release_identity.h"
#include "updates/update_status.h"

namespace orvex::updates {

class Platform;

class Session {
public:
    class Job;

    // Checks against the maker's update host through the operating system's services.
    Session();
    // Checks through the given services; they must outlive every job started here.
    explicit Session(const Platform& platform);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // True when a worker has been submitted for this release; false when nothing was started.
    bool start(const ReleaseIdentity& release);
    // Idle without a job, Checking while it runs within its budget, else the final status (once).
    UpdateStatus poll();
    // Abandons the running check, if any, without waiting for its worker.
    void cancel();

private:
    const Platform* platform_;
    Job* job_ = nullptr;
};

}  // namespace orvex::updates
