/*
 * Turns the command line into an Options value and builds the help text. One pass walks the
 * arguments, takes an option's value from behind '=' or from the next argument, and stops at the
 * first failure with a message as its result. Rules that involve several options wait until the
 * pass is over, so options may come in any order. Decay, mix and low cut are parsed here as finite
 * numbers without a range check; their limits appear in the help text alone.
 */
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "audio_file.h"
#include "product/parameters.h"
#include "render_job.h"

namespace lumeokit::render {

namespace {

// "0.5 to 12 (default 3)"
std::string rangeText(const lumeokit::ParameterRow& p) {
    // The limits are read from the parameter row, so the help text follows when a range changes.
    return formatNumber(p.low) + " to " + formatNumber(p.high) + " (default " + formatNumber(p.defaultPlain) + ")";
}

}  // namespace

// Built during static initialisation, because rangeText runs at start-up; static initialisers in
// other source files must not count on it being ready. The limits for block and rate are typed
// into the text and have to be kept in step with the checks by hand.
const std::string kUsage =
    "usage: lumeo-render [options] INPUT -o OUTPUT\n"
    "       lumeo-render [options] INPUT... -o FOLDER/\n"
    "       lumeo-render [options] --impulse OUTPUT\n"
    "       lumeo-render --generate-test-signal FILE\n"
    "Renders mono or stereo audio files through Orvex Lumeo at each file's own rate, reverb tail\n"
    "included. WAV, FLAC and AIFF (the Windows build: WAV only); an output keeps its input's\n"
    "channel count.\n"
    "  --decay SECONDS     decay time, " + rangeText(lumeokit::kDecay) + "\n"
    "  --mix PERCENT       wet share, " + rangeText(lumeokit::kMix) + "\n"
    "  --low-cut HZ        low cut of the reverb input, " + rangeText(lumeokit::kLowCut) + "\n"
    "  --bypass            the plug-in's bypass switch on\n"
    "  --block N           samples per process call, 1 to 65536 (default 512)\n"
    "  --precision 32|64   sample size of the process calls (default 32)\n"
    "  -o OUTPUT           output file (its extension chooses the type), or with several inputs a\n"
    "                      folder that gets a file of each input's name\n"
    "  -j N                render up to N files at once (default: one per processor core)\n"
    "  --impulse OUTPUT    write the stereo impulse response for the settings instead\n"
    "  --rate HZ           sample rate of the impulse response, 22050 to 192000 (default 48000)\n"
    "  --plot FILE.png     draw the waveform and the energy decay per octave band, with RT60s,\n"
    "                      of the output or the impulse response\n"
    "  -q, --quiet         no progress bar and no summary; warnings and errors still show\n"
    "  --plugin PATH       the plug-in module to load (default: the one this build made)\n"
    "  --generate-test-signal FILE   write a short dry stereo test signal and stop\n"
    "  -h, --help          this text\n";

namespace {

// The whole text must be a number: "2.5s" stops strtod at the 's' and is refused. errno is cleared
// first because strtod sets it on overflow ("1e999") but does not reset it. "nan" and "inf" parse
// without an error, hence the isfinite test.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(value);
}

// NaN fails the first comparison and 1.5 differs from its floor of 1. The range keeps the callers'
// casts to int from overflowing.
bool isWhole(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

// The last branch takes whatever is neither --block nor -j as --precision, so a new option needs
// its own branch here as well as in parseOptions.
std::string setWholeNumber(const std::string& option, double v, Options& options) {
    if (option == "--block") {
        if (!isWhole(v, kMinBlock, kMaxBlock)) return "--block needs a whole number from 1 to 65536";
        options.block = static_cast<int>(v);
    } else if (option == "-j") {
        if (!isWhole(v, 1, kMaxJobs)) return "-j needs a whole number from 1 to " + std::to_string(kMaxJobs);
        options.jobs = static_cast<int>(v);
    } else {
        if (v != 32.0 && v != 64.0) return "--precision is 32 or 64";
        options.precision = static_cast<int>(v);
    }
    return {};
}

}  // namespace

std::string parseOptions(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        // Long options alone are split, at the first '=': "--mix=40" becomes "--mix" and "40".
        // "-j=3" stays whole and ends as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            if (const size_t eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        // Advancing i makes the loop skip the consumed argument. A next argument that starts with
        // '-' is taken too, which lets "--mix -5" through.
        auto value = [&](std::string& out) -> std::string {
            if (hasInlineValue) {
                out = inlineValue;
                return {};
            }
            if (i + 1 >= args.size()) return "option " + arg + " needs a value";
            out = args[++i];
            return {};
        };
        // Stores the number on success alone, so an empty optional still means that the option was
        // not given.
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
        } else if ((arg == "-q" || arg == "--quiet") && !hasInlineValue) {
            options.quiet = true;
        } else if (arg == "--impulse") {
            error = value(options.impulsePath);
        } else if (arg == "--plot") {
            error = value(options.plotPath);
        } else if (arg == "--rate") {
            error = number(options.rate);
            if (error.empty() && !isWhole(*options.rate, 22050.0, 192000.0))
                error = "--rate needs a whole number of Hz from 22050 to 192000";
        } else if (arg == "--block" || arg == "--precision" || arg == "-j") {
            std::optional<double> v;
            error = number(v);
            if (error.empty()) error = setWholeNumber(arg, *v, options);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Quotes args[i] rather than arg, so "--bypass=yes" is shown with the part that was
            // split off.
            error = "unknown option '" + args[i] + "'";
        } else {
            options.inputs.push_back(arg);
        }
        if (!error.empty()) return error;
    }
    // These two modes need neither input nor output, so the checks below would refuse them
    // wrongly.
    if (options.help || !options.testSignalPath.empty()) return {};
    if (!options.plotPath.empty() && extensionOf(options.plotPath) != ".png")
        return "--plot writes a PNG file (use .png), not '" + options.plotPath + "'";
    if (!options.impulsePath.empty()) {
        if (!options.inputs.empty()) return "--impulse takes no input file ('" + options.inputs[0] + "')";
        if (!options.output.empty()) return "--impulse names its own output; leave out -o";
        return {};
    }
    // Cannot be decided inside the loop, since --impulse may follow --rate.
    if (options.rate) return "--rate is for --impulse; a file renders at its own rate";
    if (options.inputs.empty()) return "no input file";
    if (options.output.empty()) return "no output file (-o OUTPUT)";
    if (options.inputs.size() > 1 && !options.plotPath.empty()) return "--plot takes one input file";
    return {};
}

}  // namespace lumeokit::render
