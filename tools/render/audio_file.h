// Audio files as the render tool reads and writes them: planar double samples at the file's rate,
// streamed block by block so that memory does not grow with the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lumeokit::render {

struct AudioData {
    double sampleRate = 0.0;
    std::vector<std::vector<double>> channels;  // one vector per channel, all of one length

    int channelCount() const { return static_cast<int>(channels.size()); }
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads a file from its start; read() fills the first `frames` samples of each channel of block
// (which has channelCount() channels of at least that length) and returns how many it filled, 0 at
// the end or on failure. error() then tells which.
class AudioReader {
public:
    virtual ~AudioReader() = default;
    virtual double sampleRate() const = 0;
    virtual int channelCount() const = 0;
    // The length the file declares; progress only, the end is where read() returns 0.
    virtual size_t frames() const = 0;
    virtual size_t read(AudioData& block, size_t frames) = 0;
    virtual std::string error() const = 0;
};

// Writes a file block by block; finish() completes it. Each returns an empty string or a message.
class AudioWriter {
public:
    virtual ~AudioWriter() = default;
    virtual std::string write(const AudioData& block, size_t frames) = 0;
    virtual std::string finish() = 0;
};

// Both leave error empty on success and a message for the user otherwise. The container is chosen
// by the extension of the path.
std::unique_ptr<AudioReader> openAudioFile(const std::string& path, std::string& error);
std::unique_ptr<AudioWriter> createAudioFile(const std::string& path, double sampleRate, int channels,
                                             std::string& error);
// Whether createAudioFile knows the type the path asks for; checked before any work is done.
std::string checkOutputType(const std::string& path);

// Whole files in memory, for short signals.
std::string readAudioFile(const std::string& path, AudioData& audio);
std::string writeAudioFile(const std::string& path, const AudioData& audio);
std::string readAll(AudioReader& reader, AudioData& audio);
std::string writeAll(AudioWriter& writer, const AudioData& audio);

// Lower-case extension of the path including the dot, e.g. ".wav"; empty when there is none.
std::string extensionOf(const std::string& path);

// Frames per read and write of the streaming paths.
inline constexpr size_t kStreamFrames = 65536;

}  // namespace lumeokit::render
