// Parameter ids: the numbers hosts, saved projects and automation know the parameters by.
#pragma once

#include <cstdint>

namespace lumeokit {

using ParamId = uint32_t;

inline constexpr ParamId kBypassId = 0;
inline constexpr ParamId kMixId = 1;
inline constexpr ParamId kDecayId = 2;
inline constexpr ParamId kLowCutId = 3;
inline constexpr int kParamCount = 4;

}  // namespace lumeokit
