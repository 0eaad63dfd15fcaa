// A short, dry, deterministic stereo signal that shows off a reverb: a noise hit, two plucked
// tones panned apart and a click, then silence.
#pragma once

#include "audio_file.h"

namespace lumeokit::render {

inline constexpr double kTestSignalRate = 48000.0;
inline constexpr double kTestSignalSeconds = 2.0;

AudioData makeTestSignal();

}  // namespace lumeokit::render
