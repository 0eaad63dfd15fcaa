#include "updates/linux/name_lookup.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>

namespace orvex::updates {

namespace {

// How soon a cancelled check stops waiting for its lookup.
constexpr int32_t kCancelPollMs = 50;

// Everything glibc's helper thread may touch until the lookup has ended, in one block.
struct Lookup {
    explicit Lookup(const std::string& host) : name(host) {
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        request.ar_name = name.c_str();
        request.ar_request = &hints;
    }
    ~Lookup() {
        if (request.ar_result != nullptr) freeaddrinfo(request.ar_result);
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    bool running() { return gai_error(&request) == EAI_INPROGRESS; }

    const std::string name;
    addrinfo hints{};
    gaicb request{};
    Lookup* nextAbandoned = nullptr;
};

// Lookups given up while glibc still ran them; only workers touch the list, never the UI thread.
std::mutex abandonedLock;
Lookup* abandoned = nullptr;

// Frees the abandoned lookups that have ended since, and keeps `lookup`, if any, among the rest.
void sweepAbandoned(Lookup* lookup) {
    const std::lock_guard<std::mutex> hold(abandonedLock);
    Lookup** link = &abandoned;
    while (*link != nullptr) {
        Lookup* entry = *link;
        if (entry->running()) {
            link = &entry->nextAbandoned;
        } else {
            *link = entry->nextAbandoned;
            delete entry;
        }
    }
    if (lookup != nullptr) {
        lookup->nextAbandoned = abandoned;
        abandoned = lookup;
    }
}

// Waits while the lookup runs and the budget lasts, in short steps so that a cancel is seen soon.
void awaitEnd(Lookup& lookup, const Budget& budget) {
    const gaicb* const list[] = {&lookup.request};
    while (lookup.running()) {
        const int32_t ms = std::min(budget.remainingMs(), kCancelPollMs);
        if (ms <= 0) return;
        const timespec step{0, static_cast<long>(ms) * 1'000'000};
        gai_suspend(list, 1, &step);
    }
}

std::vector<std::string> numericAddresses(const addrinfo* found) {
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = nullptr;
        if (entry->ai_family == AF_INET) address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        if (entry->ai_family == AF_INET6) address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        if (address == nullptr || inet_ntop(entry->ai_family, address, text, sizeof(text)) == nullptr) continue;
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
    }
    return addresses;
}

// Before glibc 2.34 the helper thread runs libanl's code, and libanl would go with the module that
// alone loaded it, under a lookup still running: it stays for the process once a lookup starts. From
// 2.34 on libanl is an empty stub nothing loads.
void keepLookupCodeLoaded() {
    static void* const kept = dlopen("libanl.so.1", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    static_cast<void>(kept);
}

}  // namespace

bool isNumericAddress(const std::string& host) {
    in6_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 || inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

std::optional<std::vector<std::string>> lookUpAddresses(const std::string& host, const Budget& budget) {
    sweepAbandoned(nullptr);
    if (budget.remainingMs() <= 0) return std::nullopt;
    keepLookupCodeLoaded();
    auto lookup = std::make_unique<Lookup>(host);
    gaicb* list[] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) return std::nullopt;
    awaitEnd(*lookup, budget);
    // Unless glibc is still running it, it is done with the block: cancelled before it was taken up,
    // or ended meanwhile.
    if (lookup->running() && gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
        sweepAbandoned(lookup.release());
        return std::nullopt;
    }
    if (gai_error(&lookup->request) != 0) return std::nullopt;
    std::vector<std::string> addresses = numericAddresses(lookup->request.ar_result);
    if (addresses.empty()) return std::nullopt;
    return addresses;
}

}  // namespace orvex::updates
