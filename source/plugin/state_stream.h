// The component state: 40 bytes, little-endian, magic "OLK1", format version 2, then the four
// normalized values in id order. Version 1 streams (a fifth value and an older Decay mapping) are
// still read.
#pragma once

#include <array>
#include <cstdint>

#include "product/parameters.h"
#include "pluginterfaces/base/ibstream.h"

namespace lumeokit {

using StateValues = std::array<double, kParamCount>;

// "OLK1" as the first four bytes of a little-endian int32.
inline constexpr int32_t kStateMagic = 'O' | 'L' << 8 | 'K' << 16 | '1' << 24;
inline constexpr int32_t kStateVersion = 2;

// kResultOk after all six fields; kResultFalse at the first short write (what was written stays).
Steinberg::tresult writeState(Steinberg::IBStream* stream, const StateValues& values);

// Reads and validates every field before answering; on success values holds the four values in the
// current mapping (not yet clamped). kResultFalse for a short, foreign or out-of-range stream.
Steinberg::tresult readState(Steinberg::IBStream* stream, StateValues& values);

}  // namespace lumeokit
