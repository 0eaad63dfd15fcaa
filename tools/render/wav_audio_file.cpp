// Builds without libsndfile read and write WAV only.
#include "audio_file.h"
#include "wav_file.h"

namespace lumeorender {

std::string readAudioFile(const std::string& path, AudioData& audio) { return readWav(path, audio); }

std::string writeAudioFile(const std::string& path, const AudioData& audio) {
    if (extensionOf(path) != ".wav") return "this build writes WAV files only (use .wav)";
    return writeWav(path, audio);
}

}  // namespace lumeorender
