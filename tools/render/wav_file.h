// A small RIFF/WAVE codec: reads PCM (8, 16, 24, 32 bit) and IEEE float (32, 64 bit), plain or
// extensible, and writes 32-bit float, both streaming. Serves the builds that have no libsndfile.
#pragma once

#include <memory>
#include <string>

#include "audio_file.h"

namespace lumeokit::render {

std::unique_ptr<AudioReader> openWav(const std::string& path, std::string& error);
std::unique_ptr<AudioWriter> createWav(const std::string& path, double sampleRate, int channels, std::string& error);

std::string readWav(const std::string& path, AudioData& audio);
std::string writeWav(const std::string& path, const AudioData& audio);

}  // namespace lumeokit::render
