// A small RIFF/WAVE codec: reads PCM (8, 16, 24, 32 bit) and IEEE float (32, 64 bit), plain or
// extensible, and writes 32-bit float. Serves the builds that have no libsndfile.
#pragma once

#include <string>

#include "audio_file.h"

namespace lumeorender {

std::string readWav(const std::string& path, AudioData& audio);
std::string writeWav(const std::string& path, const AudioData& audio);

}  // namespace lumeorender
