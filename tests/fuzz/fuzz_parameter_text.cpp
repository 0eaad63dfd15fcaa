// Typed parameter text as a host hands it to fromString: arbitrary UTF-16 units for each of the
// four parameters. An accepted text gives a finite normalized value in range, and the display text
// of that value is read back to a value with the same display text.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "plugin/lumeo_parameter.h"

using namespace lumeokit;
using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

const LumeoParameter& parameter(int32_t index) {
    static const auto parameters = [] {
        std::array<std::unique_ptr<LumeoParameter>, kParamCount> p;
        for (ParamId id = 0; id < kParamCount; ++id)
            p[id] = std::make_unique<LumeoParameter>(u"P", id, nullptr, kDefaultNormalized[id], id == kBypassId, 0);
        return p;
    }();
    return *parameters[index];
}

bool sameText(const String128 a, const String128 b) {
    for (int i = 0; i < 128; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const LumeoParameter& p = parameter(data[0] % kParamCount);
    String128 typed{};
    size_t units = 0;
    for (size_t i = 1; i + 1 < size && units < 127; i += 2)
        typed[units++] = static_cast<TChar>(data[i] | data[i + 1] << 8);
    typed[units] = 0;

    double n = -1.0;
    if (!p.fromString(typed, n)) return 0;
    require(std::isfinite(n) && n >= 0.0 && n <= 1.0 && !std::signbit(n), "an accepted text gives a value outside [0, 1]");
    require(p.index != kBypassId || n == 0.0 || n == 1.0, "Bypass takes only 0 or 1");

    String128 shown{};
    p.toString(n, shown);
    double again = -1.0;
    require(p.fromString(shown, again), "the display text of a value must be accepted");
    String128 shownAgain{};
    p.toString(again, shownAgain);
    require(sameText(shown, shownAgain), "a display text read back displays differently");
    return 0;
}
