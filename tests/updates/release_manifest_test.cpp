// The manifests a release build publishes, judged by the update check as a user's copy of this
// release would judge them on the oldest system it supports: its own release's manifest says it is
// up to date, the one made the same way for the next release offers that release.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fake_platform.h"
#include "updates/session.h"
#if defined(_WIN32)
#include "updates/win32/windows_version.h"
using SystemOs = orvex::updates::WindowsVersion;
#else
#include "updates/linux/kernel_version.h"
using SystemOs = orvex::updates::KernelVersion;
#endif

namespace orvex::updates {
namespace {

// The system's own name for itself, which picks the manifest asked for, at the oldest version the
// build supports (the test prefix's Wine claims Windows 7, older than any release supports).
class OldestSupportedOs final : public OsInfo {
public:
    std::string_view osName() const override { return system_.osName(); }
    std::optional<VersionTriple> osVersion() const override { return VersionTriple{LUMEO_MIN_OS}; }

private:
    SystemOs system_;
};

// Serves the files of a folder laid out as the web host is, as JSON.
class WebRootTransport final : public Transport {
public:
    explicit WebRootTransport(std::string root) : root_(std::move(root)) {}

    std::unique_ptr<Request> request(std::string_view path) override {
        requested = root_ + std::string(path);
        return std::make_unique<FileRequest>(requested, timeouts_);
    }

    std::string requested;

private:
    class FileRequest final : public Request {
    public:
        FileRequest(std::string file, std::vector<int32_t>& timeouts) : file_(std::move(file)), timeouts_(timeouts) {}
        std::unique_ptr<Exchange> send(const Budget&) override {
            std::ifstream file(file_, std::ios::binary);
            testing::ScriptedResponse response;
            if (!file) response.status = 404;
            response.chunks = {std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())};
            return std::make_unique<testing::FakeExchange>(response, timeouts_, nullptr);
        }

    private:
        const std::string file_;
        std::vector<int32_t>& timeouts_;
    };

    std::string root_;
    std::vector<int32_t> timeouts_;
};

struct PublishedCase {
    const char* release;
    const char* webRoot;
    UpdateStatus expected;
};

void PrintTo(const PublishedCase& c, std::ostream* os) { *os << c.release; }

class PublishedManifest : public ::testing::TestWithParam<PublishedCase> {};

TEST_P(PublishedManifest, IsJudgedByThisRelease) {
    testing::FakeClock clock;
    OldestSupportedOs os;
    WebRootTransport transport(GetParam().webRoot);
    testing::FakeScheduler scheduler;
    const Platform platform(clock, os, transport, scheduler);

    Session session(platform);
    ASSERT_TRUE(session.start(kThisRelease));
    scheduler.runPending();
    EXPECT_EQ(session.poll(), GetParam().expected) << "manifest " << transport.requested;
    EXPECT_TRUE(std::ifstream(transport.requested).good()) << transport.requested << " was not published";
}

INSTANTIATE_TEST_SUITE_P(
    Releases, PublishedManifest,
    ::testing::Values(PublishedCase{"this release", LUMEO_RELEASE_WEB_ROOT, UpdateStatus::UpToDate},
                      PublishedCase{"the next release", LUMEO_NEXT_RELEASE_WEB_ROOT, UpdateStatus::UpdateAvailable}));

}  // namespace
}  // namespace orvex::updates
