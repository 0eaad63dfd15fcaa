// The four parameters, each described once. Host texts, the editor, the processing, saved states and
// the render tool all read their names, units, ranges, curves and defaults from here.
#pragma once

#include <array>
#include <cmath>

#include "parameter_ids.h"

namespace lumeokit {

enum class Curve {
    Switch,       // off below one half, on from there
    Linear,       // plain = low + (high - low) * n
    Logarithmic,  // plain = low * (high / low)^n
};

struct ParameterRow {
    ParamId id;
    const char16_t* name;
    const char16_t* unit;  // empty for none
    double low;            // plain range
    double high;
    Curve curve;
    double lnRatio;  // ln(high / low) of a logarithmic curve, written out so that it is exact everywhere
    double defaultPlain;
    int stepCount;
    int textDecimals;  // in the texts hosts show
    int knobDecimals;  // under the editor's knob
};

inline constexpr double kLn24 = 3.1780538303479458;
inline constexpr double kLn50 = 3.912023005428146;

inline constexpr ParameterRow kParameters[kParamCount] = {
    {kBypassId, u"Bypass", u"", 0.0, 1.0, Curve::Switch, 0.0, 0.0, 1, 0, 0},
    {kMixId, u"Mix", u"%", 0.0, 100.0, Curve::Linear, 0.0, 100.0, 0, 1, 0},
    {kDecayId, u"Decay", u"s", 0.5, 12.0, Curve::Logarithmic, kLn24, 3.0, 0, 2, 1},
    {kLowCutId, u"Low Cut", u"Hz", 20.0, 1000.0, Curve::Logarithmic, kLn50, 20.0, 0, 0, 0},
};
static_assert(kParameters[kBypassId].id == kBypassId && kParameters[kMixId].id == kMixId &&
              kParameters[kDecayId].id == kDecayId && kParameters[kLowCutId].id == kLowCutId);

inline constexpr const ParameterRow& kMix = kParameters[kMixId];
inline constexpr const ParameterRow& kDecay = kParameters[kDecayId];
inline constexpr const ParameterRow& kLowCut = kParameters[kLowCutId];

// To [0, 1]. <=: a negative zero becomes 0, so that no "-0.0" is shown and no -0.0 handed back. A
// NaN passes through for the caller to judge.
inline double clampUnit(double v) { return v <= 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// The one clamp of a normalized value of parameter id where it enters: from a host, a state,
// automation or an edit.
inline double clampNormalized(ParamId id, double v) {
    v = clampUnit(v);
    if (kParameters[id].curve == Curve::Switch) return v >= 0.5 ? 1.0 : 0.0;
    return v;
}

// The plain value of normalized n on the parameter's curve; n is taken as it is (a switch's plain
// value is n).
inline double plainOf(const ParameterRow& p, double n) {
    switch (p.curve) {
        case Curve::Linear: return (p.high - p.low) * n + p.low;
        case Curve::Logarithmic: return p.low * std::pow(p.high / p.low, n);
        default: return n;
    }
}

// The normalized value of a finite plain value, held to the range first (a switch snaps).
inline double normalizedOf(const ParameterRow& p, double plain) {
    // <=: a negative zero becomes the low end itself.
    const double v = plain <= p.low ? p.low : (plain > p.high ? p.high : plain);
    switch (p.curve) {
        case Curve::Linear: return (v - p.low) / (p.high - p.low);
        case Curve::Logarithmic: return std::log(v / p.low) / p.lnRatio;
        default: return v >= 0.5 ? 1.0 : 0.0;
    }
}

// Decay's is ln 6 / ln 24.
inline const std::array<double, kParamCount> kDefaultNormalized = [] {
    std::array<double, kParamCount> defaults{};
    for (const ParameterRow& p : kParameters) defaults[p.id] = normalizedOf(p, p.defaultPlain);
    return defaults;
}();

}  // namespace lumeokit
