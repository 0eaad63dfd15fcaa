// How the end-to-end tests run a check: as the editor does, starting it once the module is free and
// polling it on a timer, with the time it took and the longest call the UI thread made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "e2e/loopback_platform.h"
#include "updates/session.h"

namespace orvex::updates::e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Far above what an atomic load and a clock read take, far below a blocked network call.
inline constexpr auto kUiCallLimit = 500ms;
inline constexpr auto kPollInterval = 10ms;

// The local hosts run_e2e.sh started, by case name.
inline std::map<std::string, uint16_t> readPorts() {
    std::map<std::string, uint16_t> ports;
    std::ifstream file(e2eDir() + "/ports");
    std::string name;
    unsigned port = 0;
    while (file >> name >> port) ports[name] = static_cast<uint16_t>(port);
    return ports;
}

inline uint16_t portOf(const std::string& host) {
    static const std::map<std::string, uint16_t> ports = readPorts();
    const auto found = ports.find(host);
    if (found == ports.end()) {
        ADD_FAILURE() << "no local host " << host << " (ports file in " << e2eDir() << ")";
        return 0;
    }
    return found->second;
}

struct Outcome {
    UpdateStatus status = UpdateStatus::Checking;
    Clock::time_point started{};
    Clock::duration elapsed{};
    Clock::duration longestUiCall{};
};

// Waits (bounded) until an earlier, abandoned worker has returned and a check can start.
inline bool startWhenFree(Session& session, Clock::duration& longestUiCall) {
    const auto giveUp = Clock::now() + 10s;
    while (Clock::now() < giveUp) {
        const auto before = Clock::now();
        const bool started = session.start(kThisRelease);
        longestUiCall = std::max(longestUiCall, Clock::now() - before);
        if (started) return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

// Polls as the editor's timer would until the status is final.
inline Outcome check(const Platform& platform) {
    Outcome outcome;
    Session session(platform);
    if (!startWhenFree(session, outcome.longestUiCall)) {
        ADD_FAILURE() << "no check could start";
        return outcome;
    }
    const auto started = outcome.started = Clock::now();
    while (Clock::now() - started < 10s) {
        const auto before = Clock::now();
        outcome.status = session.poll();
        outcome.longestUiCall = std::max(outcome.longestUiCall, Clock::now() - before);
        if (outcome.status != UpdateStatus::Checking) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    outcome.elapsed = Clock::now() - started;
    return outcome;
}

inline Outcome check(const std::string& host) {
    const uint16_t port = portOf(host);
    return port != 0 ? check(loopbackPlatform(port)) : Outcome{};
}

}  // namespace orvex::updates::e2e
