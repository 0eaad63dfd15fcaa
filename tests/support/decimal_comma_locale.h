// A process locale with a decimal comma, as a host (or any library in its process) sets it with
// setlocale(LC_ALL, "") on a German system. Tests derive their fixture from DecimalCommaLocale; it
// fails, saying why, when the system cannot provide such a locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace lumeokit::host {

class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) return;
        }
        std::setlocale(LC_ALL, "C");
        FAIL() << kMissing;
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

private:
#if defined(_WIN32)
    static constexpr const char* kNames[] = {"de-DE", "German_Germany.1252", "German"};
    static constexpr const char* kMissing =
        "the C runtime's setlocale sets no German locale with a decimal comma (de-DE, German_Germany.1252, German)";
#else
    static constexpr const char* kNames[] = {"de_DE.UTF-8", "de_DE.utf8"};
    static constexpr const char* kMissing =
        "the locale de_DE.UTF-8 is missing; scripts/install-deps.sh generates it "
        "(localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
#endif
};

}  // namespace lumeokit::host
