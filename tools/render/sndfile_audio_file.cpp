// WAV, FLAC and AIFF through libsndfile.
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "audio_file.h"

namespace lumeorender {

namespace {

constexpr sf_count_t kChunkFrames = 65536;

// WAV keeps 32-bit float, so nothing clips; FLAC and AIFF get 24-bit PCM, clipped rather than wrapped.
int formatFor(const std::string& path) {
    const std::string ext = extensionOf(path);
    if (ext == ".wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (ext == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (ext == ".aif" || ext == ".aiff") return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    return 0;
}

}  // namespace

std::string readAudioFile(const std::string& path, AudioData& audio) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return sf_strerror(nullptr);
    audio.sampleRate = info.samplerate;
    audio.channels.assign(info.channels, {});
    std::vector<double> chunk(static_cast<size_t>(kChunkFrames) * info.channels);
    for (sf_count_t got; (got = sf_readf_double(file, chunk.data(), kChunkFrames)) > 0;)
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < info.channels; ++c) audio.channels[c].push_back(chunk[i * info.channels + c]);
    const std::string error = sf_error(file) ? sf_strerror(file) : "";
    sf_close(file);
    return error;
}

std::string checkOutputType(const std::string& path) {
    return formatFor(path) ? std::string() : "unknown file type (use .wav, .flac, .aif or .aiff)";
}

std::string writeAudioFile(const std::string& path, const AudioData& audio) {
    if (std::string error = checkOutputType(path); !error.empty()) return error;
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = audio.channelCount();
    info.format = formatFor(path);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return sf_strerror(nullptr);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const int channels = audio.channelCount();
    std::vector<double> chunk(static_cast<size_t>(kChunkFrames) * channels);
    std::string error;
    for (size_t start = 0; start < audio.frames() && error.empty(); start += kChunkFrames) {
        const size_t n = std::min<size_t>(kChunkFrames, audio.frames() - start);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) chunk[i * channels + c] = audio.channels[c][start + i];
        if (sf_writef_double(file, chunk.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
            error = sf_strerror(file);
    }
    if (sf_close(file) != 0 && error.empty()) error = "cannot finish writing the file";
    return error;
}

}  // namespace lumeorender
