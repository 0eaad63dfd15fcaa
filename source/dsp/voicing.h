// The constants that give the reverb its sound, written once for the shipped engine, its kernels
// and the reference engine.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/engine_layout.h"

namespace lumeokit {

// The controls glide, and the coefficients follow them, every 32 samples.
inline constexpr int32_t kControlInterval = 32;

// Bounds the network state if coefficients or inputs would let it grow.
inline constexpr double kSignalLimit = 1000000.0;

// The input chain's allpass gains: the six diffusers in signal order, then the output allpasses.
inline constexpr std::array<double, kDiffuserCount> kDiffuserGains = {0.62, 0.67, 0.62, 0.67, 0.62, 0.67};
inline constexpr double kOutputAllpassGainLeft = 0.57;
inline constexpr double kOutputAllpassGainRight = 0.61;

// The short and long taps of line i, as fractions of its delay.
inline double shortTapFraction(int i) { return 0.131 + 0.013 * static_cast<double>(i % 5); }
inline double longTapFraction(int i) { return 0.571 + 0.019 * static_cast<double>(i % 4); }

// Output tap signs per line: A is -1 where the Gray code of i is odd, B is -1 for odd i. B is also
// the sign with which the diffused input enters line i.
constexpr double signA(int i) { return (i % 4 == 1 || i % 4 == 2) ? -1.0 : 1.0; }
constexpr double signB(int i) { return i % 2 == 1 ? -1.0 : 1.0; }

// A line's three taps in the output sums: sum A takes y0 + kShortTapA y1 + kLongTapA y2 of the
// nominal, short and long taps, sum B y0 + kShortTapB y1 + kLongTapB y2.
inline constexpr double kShortTapA = -0.39;
inline constexpr double kLongTapA = 0.43;
inline constexpr double kShortTapB = 0.47;
inline constexpr double kLongTapB = -0.31;
// The late sums weigh each line by kLateWeight x its sign, the first-pass sums (the input line read
// at the same taps) by kFirstPassWeight x its signs.
inline constexpr double kLateWeight = 0.25;
inline constexpr double kFirstPassWeight = 0.0625;

// The feedback matrix is the 16-point Hadamard matrix times kMatrixScale, which makes it orthogonal:
// the loop filters and gains alone set the decay. The diffused input enters line i with
// kInjectGain x signB(i).
inline constexpr double kMatrixScale = 0.25;
inline constexpr double kInjectGain = 0.25;

// The wet pair, from the output allpasses (left from the left one) and the tap sums:
//     wetA = kAllpassWet allpassRight + kTapsWet sumsA,   wetB = kAllpassWet allpassLeft + kTapsWet sumsB,
//     left = wetB,   right = kRightGain (wetA - kCrossfeed wetB).
inline constexpr double kAllpassWet = 0.1986;
inline constexpr double kTapsWet = 0.987;
inline constexpr double kRightGain = 1.004074;
inline constexpr double kCrossfeed = 0.09;

}  // namespace lumeokit
