// Builds without libsndfile read and write WAV only.
#include "audio_file.h"
#include "wav_file.h"

namespace lumeorender {

std::string readAudioFile(const std::string& path, AudioData& audio) { return readWav(path, audio); }

std::string checkOutputType(const std::string& path) {
    return extensionOf(path) == ".wav" ? std::string() : "this build writes WAV files only (use .wav)";
}

std::string writeAudioFile(const std::string& path, const AudioData& audio) {
    if (std::string error = checkOutputType(path); !error.empty()) return error;
    return writeWav(path, audio);
}

}  // namespace lumeorender
