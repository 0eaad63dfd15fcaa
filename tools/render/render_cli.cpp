/*
 * Turns a command line into render jobs and an exit status. renderMain parses the options, deals
 * with help and the test signal itself, and has planJobs refuse bad paths before the plug-in is
 * loaded. A Session then loads the module, converts the settings to normalized values through a
 * first instance and runs the jobs on worker threads. The status is 0 for success, 2 for a refused
 * command line or plan and 1 for a failure in the work itself.
 */
#include "render_cli.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "audio_file.h"
#include "batch.h"
#include "decay_plot.h"
#include "product/parameters.h"
#include "render_job.h"
#include "render_options.h"
#include "test_signal.h"

namespace lumeokit::render {

namespace {

using namespace Steinberg;
namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// fs::equivalent sees through links but needs files that exist. For an output not yet written the
// resolved paths are compared instead, so out/../a.wav still matches a.wav.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return pa == pb;
}

// A trailing slash of either kind counts even when the folder does not exist yet; without one, the
// path must already be a directory.
bool namesFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && (path.back() == '/' || path.back() == '\\' || fs::is_directory(path, ec));
}

// The jobs the command line asks for, or the reason it is refused before any work.
std::string planJobs(const Options& options, std::vector<RenderJob>& jobs) {
    if (!options.impulsePath.empty()) {
        // The empty input is what tells the job to render the impulse.
        jobs.push_back({"", options.impulsePath, options.plotPath});
    } else if (options.inputs.size() > 1 || namesFolder(options.output)) {
        if (!namesFolder(options.output))
            return "several input files need a folder for -o (end it with /), not '" + options.output + "'";
        for (const std::string& input : options.inputs) {
            // Only the file name is kept, so a/x.wav and b/x.wav would land on the same output;
            // the loop below refuses that instead of letting one job overwrite the other.
            const std::string output = (fs::path(options.output) / fs::path(input).filename()).string();
            for (const RenderJob& other : jobs)
                if (samePath(other.output, output))
                    return "'" + other.input + "' and '" + input + "' would both be written to '" + output + "'";
            jobs.push_back({input, output, options.plotPath});
        }
    } else {
        jobs.push_back({options.inputs[0], options.output, options.plotPath});
    }
    // With several jobs this check is skipped, and an output that cannot be created fails its own
    // job later.
    if (jobs.size() == 1)
        if (const std::string error = checkOutputType(jobs[0].output); !error.empty())
            return "cannot write '" + jobs[0].output + "': " + error;
    // Each output is compared with all the inputs, not just its own, because one job could
    // otherwise overwrite a file that another has yet to read.
    for (const RenderJob& job : jobs)
        for (const std::string& input : options.inputs) {
            if (samePath(input, job.output))
                return "the output '" + job.output + "' is the input file '" + input + "'; choose another -o";
            if (!job.plot.empty() && samePath(input, job.plot))
                return "the plot '" + job.plot + "' is the input file '" + input + "'; choose another --plot";
        }
    if (!options.plotPath.empty() && samePath(jobs[0].output, options.plotPath))
        return "the plot and the output are the same file '" + options.plotPath + "'";
    // The folder is made last, so a command line refused by the checks above leaves no new folder
    // behind.
    std::error_code ec;
    if (jobs.size() > 1 || namesFolder(options.output)) fs::create_directories(options.output, ec);
    if (ec) return "cannot create the folder '" + options.output + "': " + ec.message();
    return {};
}

// Parameter names and units are ASCII.
std::string ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// A parameter the tool sets, found by its title as a host finds it in the parameter list.
struct PlainSetting {
    std::string title;
    const char* option;
    std::string unit;
    // Empty when the option was not given; the plug-in's own value then stays and is read just for
    // the caption.
    std::optional<double> plain;

    PlainSetting(const lumeokit::ParameterRow& row, const char* option, std::optional<double> plain)
        : title(ascii(row.name)), option(option), unit(ascii(row.unit)), plain(plain) {}
};

// The first matching title wins. An index whose details cannot be read is skipped, and no match
// gives an empty result for the caller to judge.
std::optional<Vst::ParamID> findParameter(Vst::IEditController* controller, const std::string& title) {
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && lumeokit::host::toUtf8(info.title) == title)
            return info.id;
    }
    return std::nullopt;
}

// Holds references to the options and the error stream, which must outlive it, and owns the jobs,
// which the workers use by reference while run() is active.
class Session {
public:
    Session(const Options& options, std::vector<RenderJob> jobs, std::ostream& err, bool showProgress)
        : options_(options), jobs_(std::move(jobs)), err_(err), showProgress_(showProgress) {}

    int run() {
        const std::string modulePath = options_.plugin.empty() ? lumeokit::host::builtModulePath() : options_.plugin;
        lumeokit::host::Module module(modulePath);
        if (!module.loaded()) return fail("cannot load the plug-in '" + modulePath + "': " + module.error());
        if (!module.enter()) return fail("the plug-in module '" + modulePath + "' failed to start");
        IPluginFactory* factory = module.factory();
        // From here on the module has been entered, so a missing factory must still reach
        // module.exit() and cannot return early. The instances are gone when runWith returns,
        // which lets the factory be released after them and the module exit last.
        int status = factory ? runWith(factory) : fail("the plug-in module has no factory");
        if (factory) factory->release();
        module.exit();
        return status;
    }

private:
    int runWith(IPluginFactory* factory) {
        RenderContext context;
        context.factory = factory;
        // Done before the progress line exists and before any worker starts, so range warnings
        // cannot cross the bar and the jobs find the settings complete.
        if (const std::string error = resolveSettings(context); !error.empty()) return fail(error);
        // The mutex and the progress line are lent to the jobs by pointer, so they must live until
        // runBatch has returned.
        std::mutex instanceLifetime;
        ProgressLine progress(err_, showProgress_ && !options_.quiet, static_cast<int>(jobs_.size()));
        context.instanceLifetime = &instanceLifetime;
        context.progress = &progress;
        context.quiet = options_.quiet;
        context.request.block = options_.block;
        context.request.sampleSize = options_.precision == 64 ? Vst::kSample64 : Vst::kSample32;
        context.impulseRate = options_.rate.value_or(kDefaultImpulseRate);
        const unsigned workers = options_.jobs > 0 ? static_cast<unsigned>(options_.jobs) : std::thread::hardware_concurrency();
        const size_t failed = runBatch(jobs_.size(), workers, [&](size_t i) {
            return runRenderJob(context, jobs_[i], static_cast<int>(i));
        });
        // Takes the bar away first, because the summary below is written straight to the stream
        // and would otherwise land on the bar's line.
        progress.close();
        if (failed > 0 && jobs_.size() > 1)
            err_ << "lumeo-render: " << failed << " of " << jobs_.size() << " files failed\n";
        return failed > 0 ? kFailure : 0;
    }

    // The settings as normalized values, found and clamped through a first instance of the plug-in.
    std::string resolveSettings(RenderContext& context) {
        lumeokit::host::Instance instance(context.factory);
        if (!instance.ok()) return "the plug-in module did not create an effect instance";
        const PlainSetting settings[] = {{lumeokit::kDecay, "--decay", options_.decaySeconds},
                                         {lumeokit::kMix, "--mix", options_.mixPercent},
                                         {lumeokit::kLowCut, "--low-cut", options_.lowCutHz}};
        for (const PlainSetting& s : settings) {
            const std::optional<Vst::ParamID> id = findParameter(instance.controller, s.title);
            if (!id) {
                // A parameter the plug-in lacks matters only when the user asked to set it.
                if (!s.plain) continue;
                return "the plug-in has no parameter \"" + s.title + "\"";
            }
            // The instance is fresh, so this is the plug-in's initial value. It goes into the
            // caption, but only values given on the command line are added to the request.
            double normalized = instance.controller->getParamNormalized(*id);
            if (s.plain) {
                normalized = normalizedFor(instance.controller, *id, s);
                context.request.settings.push_back({*id, normalized});
            }
            if (!context.settingsCaption.empty()) context.settingsCaption += ", ";
            // Converted back from the normalized value, so the caption shows what the plug-in will
            // use after clamping and not what was typed.
            context.settingsCaption += s.title + " " +
                                       formatNumber(instance.controller->normalizedParamToPlain(*id, normalized)) + " " + s.unit;
        }
        if (options_.bypass) {
            const std::string bypass = ascii(lumeokit::kParameters[lumeokit::kBypassId].name);
            const std::optional<Vst::ParamID> id = findParameter(instance.controller, bypass);
            if (!id) return "the plug-in has no parameter \"" + bypass + "\"";
            // 1.0 is the top of the normalized range, which switches the bypass on.
            context.request.settings.push_back({*id, 1.0});
            context.settingsCaption += ", bypassed";
        }
        return {};
    }

    // Plain value to normalized through the plug-in's own conversion, clamped to its range first.
    double normalizedFor(Vst::IEditController* controller, Vst::ParamID id, const PlainSetting& s) {
        // The ends of the normalized range give the plain limits. std::clamp needs low not above
        // high, so the parameter's plain value must rise with its normalized one. With limits of
        // 20 and 500, for instance, a request for 10 would become 20 and print the warning.
        const double low = controller->normalizedParamToPlain(id, 0.0);
        const double high = controller->normalizedParamToPlain(id, 1.0);
        const double clamped = std::clamp(*s.plain, low, high);
        if (clamped != *s.plain)
            err_ << "lumeo-render: warning: " << s.option << " " << formatNumber(*s.plain) << " is outside "
                 << formatNumber(low) << " to " << formatNumber(high) << " " << s.unit << "; using "
                 << formatNumber(clamped) << "\n";
        return controller->plainParamToNormalized(id, clamped);
    }

    int fail(const std::string& message) {
        err_ << "lumeo-render: " << message << "\n";
        return kFailure;
    }

    const Options& options_;
    std::vector<RenderJob> jobs_;
    std::ostream& err_;
    bool showProgress_;
};

}  // namespace

int renderMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
    Options options;
    if (const std::string error = parseOptions(args, options); !error.empty()) {
        // Only a parsing error brings the usage text along; the later refusals print their reason
        // alone.
        err << "lumeo-render: " << error << "\n" << kUsage;
        return kUsageError;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (!options.testSignalPath.empty()) {
        if (const std::string error = writeAudioFile(options.testSignalPath, makeTestSignal()); !error.empty()) {
            err << "lumeo-render: cannot write '" << options.testSignalPath << "': " << error << "\n";
            // A file type that cannot be written is a mistake in the command line and gives 2;
            // with a valid type the write itself failed, which gives 1.
            return checkOutputType(options.testSignalPath).empty() ? kFailure : kUsageError;
        }
        // Goes to err like the other messages, since out carries just the help text.
        err << "lumeo-render: wrote the dry test signal to '" << options.testSignalPath << "'\n";
        return 0;
    }
    // Asked before planning, so a build without plotting refuses at once instead of after a whole
    // render. An empty reason means that plots can be drawn.
    if (const std::string missing = plotsUnavailable(); !options.plotPath.empty() && !missing.empty()) {
        err << "lumeo-render: " << missing << "\n";
        return kUsageError;
    }
    std::vector<RenderJob> jobs;
    if (const std::string error = planJobs(options, jobs); !error.empty()) {
        err << "lumeo-render: " << error << "\n";
        return kUsageError;
    }
    return Session(options, std::move(jobs), err, showProgress).run();
}

}  // namespace lumeokit::render
