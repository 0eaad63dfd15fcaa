// The impulse response: a stereo unit impulse through the plug-in, kept from the impulse itself
// (so the plug-in's latency shows) until the tail has fallen to -120 dB or the plug-in's reported
// tail (2 x Decay + 0.5 s) has passed.
#pragma once

#include <memory>

#include "audio_file.h"
#include "renderer.h"

namespace lumeokit::render {

inline constexpr double kImpulseFloor = 1e-6;  // -120 dB below the unit impulse
// The tail counts as fallen once this long a stretch stays under the floor.
inline constexpr double kImpulseQuietSeconds = 0.1;

std::unique_ptr<AudioReader> makeImpulse(double sampleRate);
// The request turned into one for an impulse response.
void makeImpulseRequest(RenderRequest& request);

}  // namespace lumeokit::render
