// The render tool's command line, in plain units.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumeorender {

inline constexpr int kMinBlock = 1;
inline constexpr int kMaxBlock = 65536;

struct Options {
    std::string input;
    std::string output;
    std::string testSignalPath;  // --generate-test-signal: write the dry test signal and stop
    std::string plugin;          // module file; empty means the one this build produced
    std::optional<double> decaySeconds;
    std::optional<double> mixPercent;
    std::optional<double> lowCutHz;
    bool bypass = false;
    int block = 512;
    int precision = 32;
    bool help = false;
};

// Fills options from the arguments after the program name; returns an empty string or the reason
// the command line is refused.
std::string parseOptions(const std::vector<std::string>& args, Options& options);

extern const char* const kUsage;

}  // namespace lumeorender
