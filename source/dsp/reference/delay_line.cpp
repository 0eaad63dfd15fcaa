/*
 * Both functions zero the samples and restart writing at slot 0; only resize() changes the nominal
 * delay.
 */
#include "dsp/reference/delay_line.h"

#include <algorithm>

namespace lumeokit {

void DelayLine::resize(int32_t length, std::size_t size) {
    buffer.assign(size, 0.0);
    writeIndex = 0;
    nominalLength = length;
}

void DelayLine::clear() {
    std::fill(buffer.begin(), buffer.end(), 0.0);
    writeIndex = 0;
}

}  // namespace lumeokit
