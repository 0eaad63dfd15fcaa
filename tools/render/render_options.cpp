#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lumeorender {

const char* const kUsage =
    "usage: lumeo-render [options] INPUT -o OUTPUT\n"
    "       lumeo-render --generate-test-signal FILE\n"
    "Renders a mono or stereo audio file through Orvex Lumeo at the file's own rate, reverb tail\n"
    "included. WAV, FLAC and AIFF (the Windows build: WAV only); the output keeps the input's\n"
    "channel count.\n"
    "  --decay SECONDS     decay time, 0.5 to 12 (default 3)\n"
    "  --mix PERCENT       wet share, 0 to 100 (default 100)\n"
    "  --low-cut HZ        low cut of the reverb input, 20 to 1000 (default 20)\n"
    "  --bypass            the plug-in's bypass switch on\n"
    "  --block N           samples per process call, 1 to 65536 (default 512)\n"
    "  --precision 32|64   sample size of the process calls (default 32)\n"
    "  -o OUTPUT           output file; its extension chooses the type\n"
    "  --plugin PATH       the plug-in module to load (default: the one this build made)\n"
    "  --generate-test-signal FILE   write a short dry stereo test signal and stop\n"
    "  -h, --help          this text\n";

namespace {

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(value);
}

}  // namespace

std::string parseOptions(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        auto value = [&](std::string& out) -> std::string {
            if (hasInlineValue) {
                out = inlineValue;
                return {};
            }
            if (i + 1 >= args.size()) return "option " + arg + " needs a value";
            out = args[++i];
            return {};
        };
        auto number = [&](std::optional<double>& out) -> std::string {
            std::string text;
            if (std::string error = value(text); !error.empty()) return error;
            double v = 0.0;
            if (!parseNumber(text, v)) return "option " + arg + " needs a number, not '" + text + "'";
            out = v;
            return {};
        };

        std::string error;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-o") {
            error = value(options.output);
        } else if (arg == "--generate-test-signal") {
            error = value(options.testSignalPath);
        } else if (arg == "--plugin") {
            error = value(options.plugin);
        } else if (arg == "--decay") {
            error = number(options.decaySeconds);
        } else if (arg == "--mix") {
            error = number(options.mixPercent);
        } else if (arg == "--low-cut") {
            error = number(options.lowCutHz);
        } else if (arg == "--bypass" && !hasInlineValue) {
            options.bypass = true;
        } else if (arg == "--block" || arg == "--precision") {
            std::optional<double> v;
            error = number(v);
            if (error.empty() && arg == "--block") {
                if (*v != std::floor(*v) || *v < kMinBlock || *v > kMaxBlock)
                    error = "--block needs a whole number from 1 to 65536";
                else
                    options.block = static_cast<int>(*v);
            } else if (error.empty()) {
                if (*v != 32.0 && *v != 64.0)
                    error = "--precision is 32 or 64";
                else
                    options.precision = static_cast<int>(*v);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + args[i] + "'";
        } else if (options.input.empty()) {
            options.input = arg;
        } else {
            error = "more than one input file ('" + options.input + "', '" + arg + "')";
        }
        if (!error.empty()) return error;
    }
    if (options.help || !options.testSignalPath.empty()) return {};
    if (options.input.empty()) return "no input file";
    if (options.output.empty()) return "no output file (-o OUTPUT)";
    return {};
}

}  // namespace lumeorender
