// Audio files as the render tool reads and writes them: planar double samples at the file's rate.
#pragma once

#include <string>
#include <vector>

namespace lumeorender {

struct AudioData {
    double sampleRate = 0.0;
    std::vector<std::vector<double>> channels;  // one vector per channel, all of one length

    int channelCount() const { return static_cast<int>(channels.size()); }
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Both return an empty string on success and a message for the user otherwise. The container is
// chosen by the extension of the path.
std::string readAudioFile(const std::string& path, AudioData& audio);
std::string writeAudioFile(const std::string& path, const AudioData& audio);
// Whether writeAudioFile knows the type the path asks for; checked before any work is done.
std::string checkOutputType(const std::string& path);

// Lower-case extension of the path including the dot, e.g. ".wav"; empty when there is none.
std::string extensionOf(const std::string& path);

}  // namespace lumeorender
