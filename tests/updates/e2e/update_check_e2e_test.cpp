// The whole update check through WinHTTP and the thread pool against the local hosts that
// run_e2e.sh starts; LUMEO_E2E_DIR names their folder (ports, test CA).
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "updates/platform.h"
#include "updates/session.h"
#include "updates/steady_clock.h"
#include "updates/win32/thread_pool_scheduler.h"
#include "updates/win32/windows_version.h"
#include "updates/win32/winhttp_transport.h"

namespace orvex::updates {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Far above what an atomic load and a clock read take, far below a blocked network call.
constexpr auto kUiCallLimit = 500ms;
constexpr auto kPollInterval = 10ms;
constexpr wchar_t kTestCaName[] = L"Lumeo update check test CA";

std::string e2eDir() {
  const char* dir = std::getenv("LUMEO_E2E_DIR");
  return dir != nullptr ? dir : "";
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The test CA among the trusted roots of this Wine prefix, for the run only. Wine keeps its root
// store in this registry key; the system store API would only change a copy in memory.
class TrustedTestCa : public ::testing::Environment {
 public:
  void SetUp() override {
    // A fresh prefix creates the key, with the host's roots, when the root store is first opened.
    if (HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT")) CertCloseStore(system, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\SystemCertificates\\Root", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    store_ = CertOpenStore(CERT_STORE_PROV_REG, 0, 0, 0, key);
    RegCloseKey(key);
    ASSERT_NE(store_, nullptr) << "cannot open the root store";
    removeTestCas();  // left over by an earlier run that was killed
    const std::vector<uint8_t> der = readFile(e2eDir() + "/test-ca.der");
    ASSERT_FALSE(der.empty()) << "no test CA in " << e2eDir();
    ASSERT_TRUE(CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(),
                                                 static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                 nullptr));
    ASSERT_TRUE(CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr));
  }
  void TearDown() override {
    if (store_ == nullptr) return;
    removeTestCas();
    CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    CertCloseStore(store_, 0);
  }

 private:
  void removeTestCas() {
    while (PCCERT_CONTEXT found = CertFindCertificateInStore(store_, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                                             kTestCaName, nullptr)) {
      CertDeleteCertificateFromStore(found);  // frees `found`
    }
  }
  HCERTSTORE store_ = nullptr;
};

const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustedTestCa);

std::map<std::string, uint16_t> readPorts() {
  std::map<std::string, uint16_t> ports;
  std::ifstream file(e2eDir() + "/ports");
  std::string name;
  unsigned port = 0;
  while (file >> name >> port) ports[name] = static_cast<uint16_t>(port);
  return ports;
}

// The real services, with the transport aimed at one local host. Kept for the whole run: a
// worker may outlive the session that started it.
const Platform& loopbackPlatform(uint16_t port) {
  static const SteadyClock clock;
  static const WindowsVersion os;
  static ThreadPoolScheduler scheduler;
  static std::map<uint16_t, std::pair<std::unique_ptr<WinHttpTransport>, std::unique_ptr<Platform>>> platforms;
  auto& entry = platforms[port];
  if (!entry.first) {
    entry.first = std::make_unique<WinHttpTransport>(L"127.0.0.1", port);
    entry.second = std::make_unique<Platform>(clock, os, *entry.first, scheduler);
  }
  return *entry.second;
}

struct Outcome {
  UpdateStatus status = UpdateStatus::Checking;
  Clock::time_point started{};
  Clock::duration elapsed{};
  Clock::duration longestUiCall{};
};

// Waits (bounded) until an earlier, abandoned worker has returned and a check can start.
bool startWhenFree(Session& session, Clock::duration& longestUiCall) {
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
Outcome check(const std::string& host) {
  static const std::map<std::string, uint16_t> ports = readPorts();
  Outcome outcome;
  const auto found = ports.find(host);
  if (found == ports.end()) {
    ADD_FAILURE() << "no local host " << host << " (ports file in " << e2eDir() << ")";
    return outcome;
  }
  Session session(loopbackPlatform(found->second));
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

TEST(UpdateCheckEndToEnd, EnvironmentIsThere) {
  ASSERT_FALSE(e2eDir().empty()) << "LUMEO_E2E_DIR is not set: run this test through run_e2e.sh";
  ASSERT_FALSE(readPorts().empty()) << "no local hosts are listening";
}

struct HostCase {
  const char* host;
  UpdateStatus expected;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.host; }

class UpdateHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(UpdateHost, GivesTheVerdictWithinTheBudget) {
  const Outcome outcome = check(GetParam().host);
  EXPECT_EQ(outcome.status, GetParam().expected);
  EXPECT_LT(outcome.elapsed, 5s);
  EXPECT_LT(outcome.longestUiCall, kUiCallLimit);
}

using enum UpdateStatus;

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateHost,
    ::testing::Values(HostCase{"up_to_date", UpToDate}, HostCase{"update_available", UpdateAvailable},
                      HostCase{"needs_newer_os", Failed},
                      HostCase{"capitals_with_charset", UpToDate}, HostCase{"moved_301", Failed},
                      HostCase{"found_302", Failed}, HostCase{"gzip", Failed}, HostCase{"text_json", Failed},
                      HostCase{"latin1", Failed}, HostCase{"length_0", Failed}, HostCase{"length_16385", Failed},
                      HostCase{"length_mismatch", Failed}, HostCase{"unsized_16384_chunked", UpToDate},
                      HostCase{"unsized_16385_chunked", Failed}, HostCase{"unsized_16384_close", UpToDate},
                      HostCase{"unsized_16385_close", Failed}, HostCase{"untrusted", Failed},
                      HostCase{"wrong_name", Failed}),
    [](const auto& info) { return std::string(info.param.host); });

TEST(UpdateCheckEndToEnd, HostDrippingTheBodyFailsAtTheDeadlineAndTheWorkerGivesUpThere) {
  const Outcome outcome = check("drip");
  EXPECT_EQ(outcome.status, Failed);
  EXPECT_GE(outcome.elapsed, 4900ms);
  EXPECT_LT(outcome.elapsed, 6s);
  EXPECT_LT(outcome.longestUiCall, kUiCallLimit);

  // Every read was bounded by the time left, so the worker returns right after the deadline.
  Session next(loopbackPlatform(readPorts().at("up_to_date")));
  const auto before = Clock::now();
  Clock::duration longest{};
  ASSERT_TRUE(startWhenFree(next, longest));
  EXPECT_LT(Clock::now() - before, 1s);
  next.cancel();
}

// Wine's WinHTTP applies the receive timeout to each piece of a header it waits for, so this
// worker lives as long as the host keeps dripping (7 s); the editor still has its answer at the
// deadline and never waits.
TEST(UpdateCheckEndToEnd, HostDrippingTheHeadersFailsAtTheDeadline) {
  const Outcome outcome = check("drip_headers");
  EXPECT_EQ(outcome.status, Failed);
  EXPECT_GE(outcome.elapsed, 4900ms);
  EXPECT_LT(outcome.elapsed, 6s);
  EXPECT_LT(outcome.longestUiCall, kUiCallLimit);
}

// A host that takes the connection and then says nothing, before or after the handshake, fails at
// the deadline, and its worker is gone right after it: the next check in the module can start.
TEST(UpdateCheckEndToEnd, SilentHostsFailAtTheDeadlineAndFreeTheWorker) {
  constexpr auto kBudget = 5s;
  constexpr auto kMargin = 1500ms;
  for (const char* host : {"silent", "stalled_handshake"}) {
    const Outcome outcome = check(host);
    EXPECT_EQ(outcome.status, Failed) << host;
    EXPECT_LT(outcome.elapsed, 6s) << host;
    EXPECT_LT(outcome.longestUiCall, kUiCallLimit) << host;

    Session next(loopbackPlatform(readPorts().at("up_to_date")));
    Clock::duration longest{};
    ASSERT_TRUE(startWhenFree(next, longest)) << host << ": the worker still holds the module's check";
    EXPECT_LT(Clock::now() - outcome.started, kBudget + kMargin) << host << ": the worker outlived the budget";
    next.cancel();
  }
}

TEST(UpdateCheckEndToEnd, CancelReturnsAtOnceAndTheNextCheckWaitsForTheWorker) {
  const auto port = readPorts().at("drip_for_cancel");
  Session session(loopbackPlatform(port));
  Clock::duration longest{};
  ASSERT_TRUE(startWhenFree(session, longest));
  std::this_thread::sleep_for(1s);  // the worker is now reading the dripping body
  const auto before = Clock::now();
  session.cancel();
  EXPECT_LT(Clock::now() - before, kUiCallLimit);
  EXPECT_EQ(session.poll(), Idle);
  EXPECT_FALSE(session.start(kThisRelease));  // the abandoned worker has not returned yet
  // It returns once its next read gives up; then checks can start again.
  EXPECT_TRUE(startWhenFree(session, longest));
  session.cancel();
}

}  // namespace
}  // namespace orvex::updates
