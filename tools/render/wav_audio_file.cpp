// Builds without libsndfile read and write WAV only.
#include "audio_file.h"
#include "wav_file.h"

namespace lumeokit::render {

// The extension is not checked for reading; openWav judges the file by its header.
std::unique_ptr<AudioReader> openAudioFile(const std::string& path, std::string& error) { return openWav(path, error); }

std::string checkOutputType(const std::string& path) {
    return extensionOf(path) == ".wav" ? std::string() : "this build writes WAV files only (use .wav)";
}

std::unique_ptr<AudioWriter> createAudioFile(const std::string& path, double sampleRate, int channels,
                                             std::string& error) {
    // The type is checked before createWav, which truncates an existing file, so a path with a
    // wrong extension leaves the disk untouched.
    error = checkOutputType(path);
    if (!error.empty()) return nullptr;
    return createWav(path, sampleRate, channels, error);
}

}  // namespace lumeokit::render
