// Parameter ids, defaults and the one clamp every writer and reader of a normalized value applies.
#pragma once

#include <cmath>
#include <cstdint>

namespace lumeokit {

using ParamId = uint32_t;

inline constexpr ParamId kBypassId = 0;
inline constexpr ParamId kMixId = 1;
inline constexpr ParamId kDecayId = 2;
inline constexpr ParamId kLowCutId = 3;
inline constexpr int kParamCount = 4;

inline constexpr double kLn24 = 3.1780538303479458;
inline constexpr double kLn50 = 3.912023005428146;

// Decay default: ln 6 / ln 24, i.e. 3.0 s.
inline constexpr double kDefaultNormalized[kParamCount] = {0.0, 1.0, 0.5637914160289369, 0.0};

// To [0, 1]. <=: a negative zero becomes 0, so that no "-0.0" is shown and no -0.0 handed back. A
// NaN passes through for the caller to judge.
inline double clampUnit(double v) { return v <= 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

inline double clampNormalized(ParamId id, double v) {
    v = clampUnit(v);
    if (id == kBypassId) return v >= 0.5 ? 1.0 : 0.0;
    return v;
}

}  // namespace lumeokit
