#pragma once

#include <array>

namespace lumeokit {

// Unnormalized 16-point Walsh-Hadamard transform in natural order, in place:
// out[j] = sum over i of (-1)^popcount(i & j) * in[i]. Divided by 4 it is orthogonal.
inline void walshHadamard16(std::array<double, 16>& v) {
    for (int half = 1; half < 16; half *= 2) {
        for (int block = 0; block < 16; block += 2 * half) {
            for (int i = block; i < block + half; ++i) {
                const double a = v[i];
                const double b = v[i + half];
                v[i] = a + b;
                v[i + half] = a - b;
            }
        }
    }
}

}  // namespace lumeokit
