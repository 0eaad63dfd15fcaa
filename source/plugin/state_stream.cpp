/*
 * Writes the parameter values to a stream and reads them back, as a magic number, a version and
 * doubles in little-endian order. readState accepts two versions, checks each field as it arrives
 * and converts the older Decay before handing anything over, so callers see only the current
 * mapping.
 */
#include "state_stream.h"

#include <cmath>

#include "base/source/fstreamer.h"

namespace lumeokit {

using namespace Steinberg;

namespace {

constexpr int32_t kVersionWithFifthValue = 1;

// Version 1 kept Decay as seconds = 0.5 * 2^(7 n), 0.5 s to 64 s; the range now ends at 12 s.
double decayFromVersion1(double n) { return normalizedOf(kDecay, kDecay.low * std::exp2(7.0 * n)); }

bool readValue(IBStreamer& streamer, double& value) {
    return streamer.readDouble(value) && std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

}  // namespace

tresult writeState(IBStream* stream, const StateValues& values) {
    if (!stream) return kInvalidArgument;
    IBStreamer streamer(stream, kLittleEndian);
    if (!streamer.writeInt32(kStateMagic) || !streamer.writeInt32(kStateVersion)) return kResultFalse;
    for (double v : values)
        if (!streamer.writeDouble(v)) return kResultFalse;
    return kResultOk;
}

tresult readState(IBStream* stream, StateValues& values) {
    if (!stream) return kInvalidArgument;
    IBStreamer streamer(stream, kLittleEndian);
    int32 magic = 0, version = 0;
    if (!streamer.readInt32(magic) || magic != kStateMagic) return kResultFalse;
    if (!streamer.readInt32(version) || (version != kStateVersion && version != kVersionWithFifthValue))
        return kResultFalse;
    StateValues read{};
    for (double& v : read)
        if (!readValue(streamer, v)) return kResultFalse;
    if (version == kVersionWithFifthValue) {
        double unused = 0.0;
        // The fifth value is dropped but must still be present and within [0, 1], or the stream is
        // refused.
        if (!readValue(streamer, unused)) return kResultFalse;
        // A stored 1.0 means 64 s, past the present range, so callers still have to clamp, as
        // setComponentStream does.
        read[kDecayId] = decayFromVersion1(read[kDecayId]);
    }
    // Copied last, so a failed read leaves the caller's values untouched.
    values = read;
    return kResultOk;
}

}  // namespace lumeokit
