// Test doubles for the update check's services: a clock the test moves, a scheduler that runs the
// worker when and where the test says, a transport that answers with a scripted response.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "updates/platform.h"

namespace orvex::updates::testing {

class FakeClock final : public Clock {
public:
    int64_t nowNs() const override { return now.load(); }
    void advanceMs(int64_t ms) { now += ms * 1'000'000; }
    std::atomic<int64_t> now{1'000'000'000};
};

class FakeOs final : public OsInfo {
public:
    std::string_view osName() const override { return name; }
    std::optional<VersionTriple> osVersion() const override { return version; }
    std::string name = "windows";
    std::optional<VersionTriple> version = VersionTriple{10, 0, 19045};
};

struct ScriptedResponse {
    std::optional<uint32_t> status = 200;
    HeaderLookup contentType{HeaderLookup::Outcome::Found, "application/json"};
    HeaderLookup contentEncoding{HeaderLookup::Outcome::Absent, {}};
    HeaderLookup contentLength{HeaderLookup::Outcome::Absent, {}};
    HeaderLookup transferEncoding{HeaderLookup::Outcome::Absent, {}};
    std::vector<std::string> chunks;  // as the server sends them; a read never crosses a chunk
};

class FakeExchange final : public Exchange {
public:
    FakeExchange(ScriptedResponse response, std::vector<int32_t>& timeouts, std::function<void()> onClose)
        : response_(std::move(response)), timeouts_(timeouts), onClose_(std::move(onClose)) {}
    ~FakeExchange() override {
        if (onClose_) onClose_();
    }

    bool setTimeouts(int32_t ms) override {
        timeouts_.push_back(ms);
        return true;
    }
    std::optional<uint32_t> statusCode() override { return response_.status; }
    HeaderLookup header(HeaderField field) override {
        switch (field) {
            case HeaderField::ContentType: return response_.contentType;
            case HeaderField::ContentEncoding: return response_.contentEncoding;
            case HeaderField::ContentLength: return response_.contentLength;
            case HeaderField::TransferEncoding: return response_.transferEncoding;
        }
        return {};
    }
    bool read(uint8_t* into, size_t wanted, size_t& got) override {
        got = 0;
        while (chunk_ < response_.chunks.size() && offset_ == response_.chunks[chunk_].size()) {
            ++chunk_;
            offset_ = 0;
        }
        if (chunk_ == response_.chunks.size()) return true;
        const std::string& chunk = response_.chunks[chunk_];
        got = std::min(wanted, chunk.size() - offset_);
        std::copy_n(chunk.data() + offset_, got, into);
        offset_ += got;
        return true;
    }

private:
    ScriptedResponse response_;
    std::vector<int32_t>& timeouts_;
    std::function<void()> onClose_;
    size_t chunk_ = 0;
    size_t offset_ = 0;
};

class FakeTransport final : public Transport {
public:
    std::unique_ptr<Request> request(std::string_view path) override {
        lastPath = std::string(path);
        return std::make_unique<FakeRequest>(*this);
    }

    ScriptedResponse response;
    bool answers = true;
    std::function<void()> duringSend;     // runs on the worker, inside the request
    std::function<void()> afterExchange;  // runs on the worker once the answer has been judged
    std::atomic<int> sends{0};
    std::string lastPath;
    std::vector<int32_t> timeouts;  // every timeout the check asked for, in ms

private:
    class FakeRequest final : public Request {
    public:
        explicit FakeRequest(FakeTransport& transport) : transport_(transport) {}
        std::unique_ptr<Exchange> send(const Budget& budget) override {
            FakeTransport& t = transport_;
            ++t.sends;
            if (t.duringSend) t.duringSend();
            if (!t.answers) return nullptr;
            t.timeouts.push_back(budget.remainingMs());
            return std::make_unique<FakeExchange>(t.response, t.timeouts, t.afterExchange);
        }

    private:
        FakeTransport& transport_;
    };
};

class FakeScheduler final : public Scheduler {
public:
    // Holds the module, as the system's schedulers do, until the submitted work has returned.
    bool submit(Work& work) override {
        if (!modulesAvailable || !accepts) return false;
        ++moduleReferences;
        pending = &work;
        return true;
    }

    // Runs the submitted worker here, as a worker would, and then lets the module go.
    void runPending() {
        Work* work = std::exchange(pending, nullptr);
        ASSERT_NE(work, nullptr) << "no worker was submitted";
        work->run(*work);
        --moduleReferences;
    }
    std::thread runPendingOnThread() {
        return std::thread([this] { runPending(); });
    }

    bool modulesAvailable = true;
    bool accepts = true;
    Work* pending = nullptr;
    std::atomic<int> moduleReferences{0};
};

struct FakePlatform {
    FakeClock clock;
    FakeOs os;
    FakeTransport transport;
    FakeScheduler scheduler;
    Platform platform{clock, os, transport, scheduler};
};

}  // namespace orvex::updates::testing
