// The Windows side of the end-to-end update check: WinHTTP and the thread pool, with the run's
// test CA among the Wine prefix's trusted roots.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "e2e/loopback_platform.h"
#include "updates/steady_clock.h"
#include "updates/win32/thread_pool_scheduler.h"
#include "updates/win32/windows_version.h"
#include "updates/win32/winhttp_transport.h"

namespace orvex::updates::e2e {
namespace {

constexpr wchar_t kTestCaName[] = L"Lumeo update check test CA";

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
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\SystemCertificates\\Root", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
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

}  // namespace

const Platform& loopbackPlatform(uint16_t port) {
    static const SteadyClock clock;
    static const WindowsVersion os;
    static ThreadPoolScheduler scheduler;
    static std::map<uint16_t, std::pair<std::unique_ptr<WinHttpTransport>, std::unique_ptr<Platform>>> platforms;
    auto& entry = platforms[port];
    if (!entry.first) {
        entry.first = std::make_unique<WinHttpTransport>("127.0.0.1", port);
        entry.second = std::make_unique<Platform>(clock, os, *entry.first, scheduler);
    }
    return *entry.second;
}

}  // namespace orvex::updates::e2e
