// Parameter ids, defaults and the one clamp every writer of a parameter value applies.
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

inline double clampNormalized(ParamId id, double v) {
    v = v <= 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);  // <=: a negative zero becomes 0, not "-0.0" on display
    if (id == kBypassId) return v >= 0.5 ? 1.0 : 0.0;
    return v;
}

}  // namespace lumeokit
