// The services an update check needs from the system, kept small so that the check's logic runs
// with any implementation: the real ones live in win32/ and linux/, tests bring fakes. Text is
// UTF-8 throughout; a backend whose system speaks otherwise converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "updates/release_identity.h"

namespace orvex::updates {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in nanoseconds.
    virtual int64_t nowNs() const = 0;
};

class OsInfo {
public:
    virtual ~OsInfo() = default;
    // The "os" that releases for this system carry in a manifest; it also names the manifest read.
    virtual std::string_view osName() const = 0;
    // Major, minor and build number of the running operating system; nothing when the query fails.
    virtual std::optional<VersionTriple> osVersion() const = 0;
};

// What is left of a check's time; every blocking call is bounded by it.
class Budget {
public:
    virtual ~Budget() = default;
    // 0 once cancelled or out of time, else the milliseconds left, rounded up.
    virtual int32_t remainingMs() const = 0;
};

enum class HeaderField { ContentType, ContentEncoding, ContentLength, TransferEncoding };

struct HeaderLookup {
    enum class Outcome { Found, Absent, Failed };
    Outcome outcome = Outcome::Failed;
    std::string value;  // UTF-8, or the bytes as received where the system hands over no text
};

// One request that has been sent and whose response headers have arrived.
class Exchange {
public:
    virtual ~Exchange() = default;
    virtual bool setTimeouts(int32_t ms) = 0;
    virtual std::optional<uint32_t> statusCode() = 0;
    // Absent only when the response has no such header; Failed also when the value does not fit
    // the fixed buffer kept for that header, and when the response has more than one line of it.
    virtual HeaderLookup header(HeaderField field) = 0;
    // Reads at most `wanted` bytes; got 0 means the body is complete.
    virtual bool read(uint8_t* into, size_t wanted, size_t& got) = 0;
};

// False when the budget is spent, else whether the exchange took the time left as its timeouts.
inline bool applyTimeouts(const Budget& budget, Exchange& exchange) {
    const int32_t ms = budget.remainingMs();
    return ms > 0 && exchange.setTimeouts(ms);
}

// One request for the manifest, made on the thread that starts the check and sent by its worker.
class Request {
public:
    virtual ~Request() = default;
    // Sends GET to the update host and waits for the response headers, every step bounded by
    // `budget`; nothing when any step fails.
    virtual std::unique_ptr<Exchange> send(const Budget& budget) = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    // A request for `path`, made on the thread that starts the check: whatever it takes from the
    // process, such as the environment, is read there, never on the worker while the host changes it.
    virtual std::unique_ptr<Request> request(std::string_view path) = 0;
};

// What a worker runs; callers embed it first in their own context so that one pointer carries both
// the function and its data.
struct Work {
    void (*run)(Work& work);
};

// Runs work that blocks, such as a request waiting on the network, away from the caller's thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `work.run` once on a worker and keeps this module loaded until it has returned, so a host
    // may let the module go meanwhile; false, with nothing run or held, when either cannot be had.
    virtual bool submit(Work& work) = 0;
};

class Platform {
public:
    Platform(const Clock& clock, const OsInfo& os, Transport& transport, Scheduler& scheduler)
        : clock_(&clock), os_(&os), transport_(&transport), scheduler_(&scheduler) {}

    const Clock& clock() const { return *clock_; }
    const OsInfo& os() const { return *os_; }
    Transport& transport() const { return *transport_; }
    Scheduler& scheduler() const { return *scheduler_; }

private:
    const Clock* clock_;
    const OsInfo* os_;
    Transport* transport_;
    Scheduler* scheduler_;
};

// The services the shipped module uses; null where the system offers none.
const Platform* systemPlatform();

}  // namespace orvex::updates
