/*
 * Moves whole audio files between disk and memory in blocks of up to kStreamFrames frames, through
 * a reader or writer chosen elsewhere. The path functions open the file and hand it to the
 * streaming loops. Errors travel as strings, and an empty one means success.
 */
#include "audio_file.h"

#include <algorithm>
#include <cctype>

namespace lumeokit::render {

// A dot before the last separator belongs to a folder: "a.b/take" gives an empty string,
// "a.b/Take.WAV" gives ".wav".
std::string extensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string readAll(AudioReader& reader, AudioData& audio) {
    audio.sampleRate = reader.sampleRate();
    audio.channels.assign(reader.channelCount(), {});
    AudioData block{reader.sampleRate(), std::vector<std::vector<double>>(reader.channelCount(), std::vector<double>(kStreamFrames))};
    // The last block may be short, so only its first got frames are appended. Zero ends the loop,
    // and error() then supplies the result.
    for (size_t got; (got = reader.read(block, kStreamFrames)) > 0;)
        for (int c = 0; c < reader.channelCount(); ++c)
            audio.channels[c].insert(audio.channels[c].end(), block.channels[c].begin(), block.channels[c].begin() + got);
    return reader.error();
}

std::string writeAll(AudioWriter& writer, const AudioData& audio) {
    AudioData block{audio.sampleRate, std::vector<std::vector<double>>(audio.channelCount())};
    for (size_t start = 0; start < audio.frames(); start += kStreamFrames) {
        // With 2.5 times kStreamFrames frames, the third pass writes the remaining half block.
        const size_t n = std::min(kStreamFrames, audio.frames() - start);
        for (int c = 0; c < audio.channelCount(); ++c)
            block.channels[c].assign(audio.channels[c].begin() + start, audio.channels[c].begin() + start + n);
        if (std::string error = writer.write(block, n); !error.empty()) return error;
    }
    // Reached only when every write succeeded, and also for audio of no frames.
    return writer.finish();
}

std::string readAudioFile(const std::string& path, AudioData& audio) {
    std::string error;
    const std::unique_ptr<AudioReader> reader = openAudioFile(path, error);
    return reader ? readAll(*reader, audio) : error;
}

std::string writeAudioFile(const std::string& path, const AudioData& audio) {
    if (audio.channelCount() < 1) return "no audio channels to write";
    std::string error;
    const std::unique_ptr<AudioWriter> writer = createAudioFile(path, audio.sampleRate, audio.channelCount(), error);
    return writer ? writeAll(*writer, audio) : error;
}

}  // namespace lumeokit::render
