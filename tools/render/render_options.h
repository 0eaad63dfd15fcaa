// The render tool's command line, in plain units.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumeokit::render {

inline constexpr int kMinBlock = 1;
inline constexpr int kMaxBlock = 65536;
inline constexpr int kMaxJobs = 256;
inline constexpr double kDefaultImpulseRate = 48000.0;

struct Options {
    std::vector<std::string> inputs;
    std::string output;          // a file, or a folder for the outputs of a batch
    std::string testSignalPath;  // --generate-test-signal: write the dry test signal and stop
    std::string impulsePath;     // --impulse: write the impulse response instead of rendering a file
    std::string plotPath;
    std::string plugin;          // module file; empty means the one this build produced
    std::optional<double> decaySeconds;
    std::optional<double> mixPercent;
    std::optional<double> lowCutHz;
    std::optional<double> rate;  // of the impulse response
    bool bypass = false;
    int block = 512;
    int precision = 32;
    int jobs = 0;                // 0: one per processor core
    bool quiet = false;
    bool help = false;
};

// Fills options from the arguments after the program name; returns an empty string or the reason
// the command line is refused.
std::string parseOptions(const std::vector<std::string>& args, Options& options);

extern const std::string kUsage;

}  // namespace lumeokit::render
