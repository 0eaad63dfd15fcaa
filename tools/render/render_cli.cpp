#include "render_cli.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "audio_file.h"
#include "render_options.h"
#include "renderer.h"
#include "test_signal.h"

namespace lumeorender {

namespace {

using namespace Steinberg;
namespace fs = std::filesystem;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

std::string formatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return pa == pb;
}

// A parameter the tool sets, found by its title as a host finds it in the parameter list.
struct PlainSetting {
    const char* title;
    const char* option;
    const char* unit;
    double plain;
};

std::optional<Vst::ParamID> findParameter(Vst::IEditController* controller, const char* title) {
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && lumeohost::toUtf8(info.title) == title)
            return info.id;
    }
    return std::nullopt;
}

class Session {
public:
    Session(const Options& options, std::ostream& err, bool showProgress)
        : options_(options), err_(err), showProgress_(showProgress) {}

    int run() {
        AudioData in;
        if (const std::string error = readAudioFile(options_.input, in); !error.empty())
            return fail("cannot read '" + options_.input + "': " + error);
        if (in.channelCount() > 2)
            return fail("'" + options_.input + "' has " + std::to_string(in.channelCount()) +
                        " channels; only mono and stereo files can be rendered");
        if (in.channelCount() < 1) return fail("'" + options_.input + "' has no audio channels");
        if (!(in.sampleRate >= kMinRate && in.sampleRate <= kMaxRate))
            return fail("'" + options_.input + "' is at " + formatNumber(in.sampleRate) +
                        " Hz; the plug-in runs at 22050 to 192000 Hz");

        const std::string modulePath = options_.plugin.empty() ? lumeohost::builtModulePath() : options_.plugin;
        lumeohost::Module module(modulePath);
        if (!module.loaded()) return fail("cannot load the plug-in '" + modulePath + "': " + module.error());
        if (!module.enter()) return fail("the plug-in module '" + modulePath + "' failed to start");
        int status = renderWith(module, in);
        module.exit();
        return status;
    }

private:
    int renderWith(lumeohost::Module& module, const AudioData& in) {
        IPluginFactory* factory = module.factory();
        if (!factory) return fail("the plug-in module has no factory");
        int status = kFailure;
        {
            lumeohost::Instance instance(factory);
            if (!instance.ok())
                status = fail("the plug-in module did not create an effect instance");
            else
                status = renderWith(instance, in);
        }
        factory->release();
        return status;
    }

    int renderWith(lumeohost::Instance& instance, const AudioData& in) {
        RenderRequest request;
        request.block = options_.block;
        request.sampleSize = options_.precision == 64 ? Vst::kSample64 : Vst::kSample32;
        std::vector<PlainSetting> plain;
        if (options_.decaySeconds) plain.push_back({"Decay", "--decay", "s", *options_.decaySeconds});
        if (options_.mixPercent) plain.push_back({"Mix", "--mix", "%", *options_.mixPercent});
        if (options_.lowCutHz) plain.push_back({"Low Cut", "--low-cut", "Hz", *options_.lowCutHz});
        for (const PlainSetting& s : plain) {
            const std::optional<Vst::ParamID> id = findParameter(instance.controller, s.title);
            if (!id) return fail(std::string("the plug-in has no parameter \"") + s.title + "\"");
            request.settings.push_back({*id, normalizedFor(instance.controller, *id, s)});
        }
        if (options_.bypass) {
            const std::optional<Vst::ParamID> id = findParameter(instance.controller, "Bypass");
            if (!id) return fail("the plug-in has no parameter \"Bypass\"");
            request.settings.push_back({*id, 1.0});
        }

        AudioData out;
        const std::string error = render(instance, in, request, out, [this](double share) { drawProgress(share); });
        if (showProgress_) err_ << "\n";
        if (!error.empty()) return fail(error);
        if (const std::string written = writeAudioFile(options_.output, out); !written.empty())
            return fail("cannot write '" + options_.output + "': " + written);
        err_ << "lumeo-render: wrote '" << options_.output << "' (" << formatNumber(out.frames() / out.sampleRate)
             << " s, of which " << formatNumber((double(out.frames()) - double(in.frames())) / in.sampleRate)
             << " s reverb tail)\n";
        return 0;
    }

    // Plain value to normalized through the plug-in's own conversion, clamped to its range first.
    double normalizedFor(Vst::IEditController* controller, Vst::ParamID id, const PlainSetting& s) {
        const double low = controller->normalizedParamToPlain(id, 0.0);
        const double high = controller->normalizedParamToPlain(id, 1.0);
        const double clamped = std::clamp(s.plain, low, high);
        if (clamped != s.plain)
            err_ << "lumeo-render: warning: " << s.option << " " << formatNumber(s.plain) << " is outside "
                 << formatNumber(low) << " to " << formatNumber(high) << " " << s.unit << "; using "
                 << formatNumber(clamped) << "\n";
        return controller->plainParamToNormalized(id, clamped);
    }

    void drawProgress(double share) {
        if (!showProgress_) return;
        err_ << "\rlumeo-render: rendering " << static_cast<int>(share * 100.0) << "%" << std::flush;
    }

    int fail(const std::string& message) {
        err_ << "lumeo-render: " << message << "\n";
        return kFailure;
    }

    const Options& options_;
    std::ostream& err_;
    bool showProgress_;
};

}  // namespace

int renderMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
    Options options;
    if (const std::string error = parseOptions(args, options); !error.empty()) {
        err << "lumeo-render: " << error << "\n" << kUsage;
        return kUsageError;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    for (const std::string* output : {&options.testSignalPath, &options.output})
        if (!output->empty())
            if (const std::string error = checkOutputType(*output); !error.empty()) {
                err << "lumeo-render: cannot write '" << *output << "': " << error << "\n";
                return kUsageError;
            }
    if (!options.testSignalPath.empty()) {
        if (const std::string error = writeAudioFile(options.testSignalPath, makeTestSignal()); !error.empty()) {
            err << "lumeo-render: cannot write '" << options.testSignalPath << "': " << error << "\n";
            return kFailure;
        }
        err << "lumeo-render: wrote the dry test signal to '" << options.testSignalPath << "'\n";
        return 0;
    }
    if (samePath(options.input, options.output)) {
        err << "lumeo-render: the output '" << options.output << "' is the input file; choose another -o\n";
        return kUsageError;
    }
    return Session(options, err, showProgress).run();
}

}  // namespace lumeorender
