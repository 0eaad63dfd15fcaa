// The answer rules of the update check, fed through a scripted transport: status, the three
// headers (found, absent or failed, with arbitrary text), a body cut into arbitrary chunks, slow
// or failing reads and refused timeouts. The session's verdict must be what the rules say: Failed
// unless every rule holds, and then the manifest's own verdict on exactly the bytes sent.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "updates/manifest.h"
#include "updates/manifest_limits.h"
#include "updates/session.h"

using namespace orvex::updates;
using orvex::updates::testing::FakeClock;
using orvex::updates::testing::FakeOs;
using orvex::updates::testing::FakeScheduler;
using Outcome = HeaderLookup::Outcome;

namespace {

// The limit is inclusive: the fakes mark a check as out of time as soon as the time used reaches
// 5000 ms. A 2000 ms send followed by two 1500 ms reads is already too late.
constexpr int64_t kBudgetMs = 5000;
// The expected verdict is judged for this platform, so it has to describe the same system the
// session is given, or the two verdicts could differ for the same body.
constexpr PlatformIdentity kRunningOn{"windows", "vst3", "x86_64", {10, 0, 19045}};

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Manifests the running build judges UpdateAvailable and UpToDate, so that bodies that pass the
// rules show in the verdict.
const std::string kManifests[] = {
    R"({"schema": 1, "product": "lumeo", "releases": [{"os": "windows", "format": "vst3", "arch": "x86_64", "channel": "stable", "sequence": 9, "version": [2, 1, 0], "min_os": [10, 0, 0]}]})",
    R"({"schema": 1, "product": "lumeo", "releases": [{"os": "windows", "format": "vst3", "arch": "x86_64", "channel": "stable", "sequence": 8, "version": [2, 0, 0], "min_os": [10, 0, 0]}]})",
};

// A UTF-16 unit as the UTF-8 the check reads; a lone surrogate as the bytes it would have.
void appendUtf8(std::string& text, uint32_t unit) {
    if (unit < 0x80) {
        text += static_cast<char>(unit);
        return;
    }
    if (unit < 0x800) {
        text += static_cast<char>(0xC0 | unit >> 6);
    } else {
        text += static_cast<char>(0xE0 | unit >> 12);
        text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
    }
    text += static_cast<char>(0x80 | (unit & 0x3F));
}

std::string headerText(FuzzedDataProvider& in, std::initializer_list<const char*> pieces) {
    std::string text;
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        const size_t pick = in.ConsumeIntegralInRange<size_t>(0, pieces.size());
        if (pick < pieces.size()) {
            text += pieces.begin()[pick];
        } else {
            appendUtf8(text, in.ConsumeIntegralInRange<uint32_t>(1, 0xFFFF));
        }
    }
    return text;
}

HeaderLookup header(FuzzedDataProvider& in, std::initializer_list<const char*> pieces) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return {Outcome::Absent, {}};
        case 1: return {Outcome::Failed, {}};
        default: return {Outcome::Found, headerText(in, pieces)};
    }
}

// The rules, written from their description rather than from the session's code.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}
bool fitsBuffer(const HeaderLookup& h, size_t bytes) {
    return h.outcome == Outcome::Found && 2 * (h.value.size() + 1) <= bytes;
}
bool contentTypeHolds(const HeaderLookup& h) {
    if (!fitsBuffer(h, 200)) return false;
    const std::string v = lower(h.value);
    const size_t semicolon = v.find(';');
    if (trim(v.substr(0, semicolon)) != "application/json") return false;
    if (semicolon == std::string::npos) return true;
    const std::string parameter = trim(v.substr(semicolon + 1));
    return parameter == "charset=utf-8" || parameter == "charset=\"utf-8\"";
}
bool encodingHolds(const HeaderLookup& h) {
    return h.outcome == Outcome::Absent || (fitsBuffer(h, 64) && lower(h.value) == "identity");
}
// Holds, with the declared length if any.
bool lengthHolds(const HeaderLookup& h, std::optional<size_t>& declared) {
    declared.reset();
    if (h.outcome == Outcome::Absent) return true;
    if (!fitsBuffer(h, 48) || h.value.empty()) return false;
    size_t value = 0;
    for (char c : h.value) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + size_t(c - '0');
        if (value > kMaxManifestBytes) return false;
    }
    if (value == 0) return false;
    declared = value;
    return true;
}

// The whole answer is fixed before the session starts, so the fakes and the expected verdict work
// from the same data. The call indexes count from 0, which makes -1 an index that no call reaches.
struct Script {
    std::optional<uint32_t> status;
    HeaderLookup contentType, contentEncoding, contentLength;
    std::string body;
    std::vector<size_t> chunkSizes;  // the server's chunks; the last one runs to the end
    int64_t sendMs = 0;              // time the request takes until the headers arrive
    int64_t readMs = 0;              // time every read takes
    int failingRead = -1;            // index of the read that fails, if any
    int refusedTimeout = -1;         // index of the setTimeouts call that is refused, if any
};

// What the exchange saw happen, besides what the script says.
struct Observed {
    // These flags record what really took place, since a scripted fault may never be reached. With
    // failingRead at 9 and a session that stops after three reads, nothing failed and the verdict
    // must not be Failed for that reason.
    bool readFailed = false;
    bool timeoutRefused = false;
    bool outOfTime = false;
};

class ScriptedExchange final : public Exchange {
public:
    ScriptedExchange(const Script& s, FakeClock& clock, Observed& seen) : s_(s), clock_(clock), seen_(seen) {}
    bool setTimeouts(int32_t ms) override {
        require(ms > 0 && ms <= kBudgetMs, "a timeout beyond the time left");
        if (timeoutCalls_++ == s_.refusedTimeout) {
            seen_.timeoutRefused = true;
            return false;
        }
        return true;
    }
    std::optional<uint32_t> statusCode() override { return s_.status; }
    HeaderLookup header(HeaderField field) override {
        switch (field) {
            case HeaderField::ContentType: return s_.contentType;
            case HeaderField::ContentEncoding: return s_.contentEncoding;
            case HeaderField::ContentLength: return s_.contentLength;
            // Framing is the transport's: the body arrives as it would from a chunked or sized response.
            case HeaderField::TransferEncoding: return {HeaderLookup::Outcome::Absent, {}};
        }
        return {};
    }
    bool read(uint8_t* into, size_t wanted, size_t& got) override {
        require(wanted > 0 && wanted <= 2048, "a read of more than one chunk");
        clock_.advanceMs(s_.readMs);
        elapsedMs_ += s_.readMs;
        if (elapsedMs_ >= kBudgetMs) seen_.outOfTime = true;
        got = 0;
        if (reads_++ == s_.failingRead) {
            seen_.readFailed = true;
            return false;
        }
        while (chunk_ < s_.chunkSizes.size() && chunkLeft() == 0) ++chunk_;
        got = std::min(wanted, chunkLeft());
        std::copy_n(s_.body.data() + offset_, got, into);
        offset_ += got;
        return true;
    }
    void startClock(int64_t ms) { elapsedMs_ = ms; }

private:
    // Bytes left in the current chunk (the last chunk ends with the body).
    size_t chunkLeft() const {
        // Finds the body offset where the current chunk ends. For chunks {100, 50, 10} and a
        // 400-byte body, the second ends at 150 and the last at 400 rather than 160. Both sides of
        // the subtraction are capped at the body size for bodies shorter than their chunks.
        size_t end = 0;
        for (size_t i = 0; i <= chunk_ && i < s_.chunkSizes.size(); ++i) end += s_.chunkSizes[i];
        if (chunk_ + 1 >= s_.chunkSizes.size()) end = s_.body.size();
        return std::min(end, s_.body.size()) - std::min(offset_, s_.body.size());
    }
    const Script& s_;
    FakeClock& clock_;
    Observed& seen_;
    int timeoutCalls_ = 0;
    int reads_ = 0;
    size_t chunk_ = 0;
    size_t offset_ = 0;
    int64_t elapsedMs_ = 0;
};

class ScriptedRequest final : public Request {
public:
    ScriptedRequest(const Script& s, FakeClock& clock, Observed& seen) : s_(s), clock_(clock), seen_(seen) {}
    std::unique_ptr<Exchange> send(const Budget&) override {
        clock_.advanceMs(s_.sendMs);
        if (s_.sendMs >= kBudgetMs) seen_.outOfTime = true;
        auto exchange = std::make_unique<ScriptedExchange>(s_, clock_, seen_);
        exchange->startClock(s_.sendMs);
        return exchange;
    }

private:
    const Script& s_;
    FakeClock& clock_;
    Observed& seen_;
};

class ScriptedTransport final : public Transport {
public:
    ScriptedTransport(const Script& s, FakeClock& clock, Observed& seen) : s_(s), clock_(clock), seen_(seen) {}
    std::unique_ptr<Request> request(std::string_view path) override {
        require(path == "/updates/v1/lumeo.json", "the manifest path");
        return std::make_unique<ScriptedRequest>(s_, clock_, seen_);
    }

private:
    const Script& s_;
    FakeClock& clock_;
    Observed& seen_;
};

Script scriptFrom(FuzzedDataProvider& in) {
    Script s;
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: s.status = std::nullopt; break;
        case 1: s.status = in.ConsumeIntegral<uint32_t>(); break;
        case 2: s.status = 301; break;
        default: s.status = 200; break;
    }
    s.contentType = header(in, {"application/json", "APPLICATION/JSON", "text/json", " ", "\t", ";",
                                "charset=utf-8", "Charset=\"UTF-8\"", "charset=latin1", "\"", "="});
    s.contentEncoding = header(in, {"identity", "IDENTITY", "gzip", " ", ",", "br"});
    s.contentLength = header(in, {"0", "00", "1", "9", "16384", "16385", "00016384", "-1", " ", "+"});
    s.sendMs = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int64_t>(0, 6000);
    s.readMs = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<int64_t>(0, 3000);
    s.failingRead = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange(0, 12);
    s.refusedTimeout = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange(0, 12);
    const int chunks = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < chunks; ++i) s.chunkSizes.push_back(in.ConsumeIntegralInRange<size_t>(0, 4096));
    // A manifest padded with blanks to a chosen length (limits), or whatever bytes are left.
    const int kind = in.ConsumeIntegralInRange(0, 3);
    if (kind < 2) {
        s.body = kManifests[kind];
        if (in.ConsumeBool()) s.body.resize(in.ConsumeIntegralInRange<size_t>(s.body.size(), 17000), ' ');
        if (in.ConsumeBool()) s.body.resize(in.ConsumeIntegralInRange<size_t>(0, s.body.size()));
    } else {
        s.body = in.ConsumeRemainingBytesAsString();
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Script script = scriptFrom(in);

    FakeClock clock;
    FakeOs os;
    FakeScheduler scheduler;
    Observed seen;
    ScriptedTransport transport(script, clock, seen);
    const Platform platform(clock, os, transport, scheduler);
    Session session(platform);
    require(session.start(kThisRelease), "a check must start");
    // The check's work waits in the scheduler, so it has to run between start and poll for the
    // verdict to be final.
    scheduler.runPending();
    const UpdateStatus status = session.poll();

    std::optional<size_t> declared;
    // Evaluated after the run, when the flags are complete. The length rule comes before the last
    // line because it fills in the declared length: a header of "9" with a 10-byte body fails
    // there.
    const bool rulesHold = !seen.outOfTime && !seen.readFailed && !seen.timeoutRefused && script.status == 200u &&
                           contentTypeHolds(script.contentType) && encodingHolds(script.contentEncoding) &&
                           lengthHolds(script.contentLength, declared) && script.body.size() <= kMaxManifestBytes &&
                           (!declared || *declared == script.body.size());
    const auto* body = reinterpret_cast<const uint8_t*>(script.body.data());
    const UpdateStatus expected =
        rulesHold ? evaluateManifest({body, script.body.size()}, kThisRelease, kRunningOn) : UpdateStatus::Failed;
    if (status != expected) {
        std::fprintf(stderr, "status %d, rules say %d\n", static_cast<int>(status), static_cast<int>(expected));
        require(false, "the check's verdict differs from the answer rules");
    }
    // Checked whatever the verdict, so the early ways out of the worker are covered as well.
    require(scheduler.moduleReferences == 0, "the worker must give back its module reference");
    return 0;
}
