/*
 * Carries one job from input to finished files. open() prepares the reader and creates the output,
 * renderInto() sends the audio through a plug-in instance to the writer and, if wanted, the decay
 * analyser, and report() prints the result. Each step returns an error text, empty on success, and
 * run() turns the first error into a message and removes an incomplete output. Jobs share the
 * context across threads, so instances are made and released under its mutex.
 */
#include "render_job.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio_file.h"
#include "decay_analysis.h"
#include "decay_plot.h"
#include "impulse.h"

namespace lumeokit::render {

// %g keeps six significant digits and drops trailing zeros, so 3.0 prints as 3 and 44100.0 as
// 44100.
std::string formatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

namespace {

namespace fs = std::filesystem;

class Job {
public:
    Job(const RenderContext& context, const RenderJob& job, int index) : context_(context), job_(job), index_(index) {}

    bool run() {
        std::string error = open();
        if (error.empty()) error = renderInto();
        if (error.empty()) return report();
        // Set only between creating the output and completing the render. A job that fails before
        // that, on an unreadable input for example, does not delete a file already at that path.
        if (outputCreated_) {
            // The writer goes first, because Windows does not normally remove a file that is still
            // open.
            writer_.reset();
            std::error_code ignored;
            fs::remove(job_.output, ignored);
        }
        context_.progress->fileFinished(index_);
        context_.progress->message("lumeo-render: " + error);
        return false;
    }

private:
    std::string open() {
        std::string error;
        if (job_.input.empty()) {
            reader_ = makeImpulse(context_.impulseRate);
        } else {
            reader_ = openAudioFile(job_.input, error);
            if (!reader_) return "cannot read '" + job_.input + "': " + error;
            if (reader_->channelCount() > 2)
                return "'" + job_.input + "' has " + std::to_string(reader_->channelCount()) +
                       " channels; only mono and stereo files can be rendered";
            if (reader_->channelCount() < 1) return "'" + job_.input + "' has no audio channels";
            // Written as a negated range test so that a rate that is not a number is refused too.
            if (!(reader_->sampleRate() >= kMinRate && reader_->sampleRate() <= kMaxRate))
                return "'" + job_.input + "' is at " + formatNumber(reader_->sampleRate()) +
                       " Hz; the plug-in runs at 22050 to 192000 Hz";
        }
        writer_ = createAudioFile(job_.output, reader_->sampleRate(), reader_->channelCount(), error);
        if (!writer_) return "cannot write '" + job_.output + "': " + error;
        outputCreated_ = true;
        return {};
    }

    std::string renderInto() {
        // A copy, because the impulse changes apply to this job alone while the context is shared.
        RenderRequest request = context_.request;
        if (job_.input.empty()) makeImpulseRequest(request);
        std::unique_ptr<DecayAnalyser> analyser;
        // The sinks are plain pointers; writer_ and analyser own the objects and must keep them
        // until render() returns.
        std::vector<AudioWriter*> sinks{writer_.get()};
        const double rate = reader_->sampleRate();
        std::string error;
        {
            std::unique_ptr<lumeokit::host::Instance> instance = makeInstance();
            if (!instance->ok()) {
                // Handed over on this path and after the render, so that the instance is destroyed
                // under the lock and not by the end of the scope.
                releaseInstance(std::move(instance));
                return "the plug-in module did not create an effect instance";
            }
            if (!job_.plot.empty()) {
                // The analysis resolution follows the expected length: input plus the reported tail.
                const size_t tail = instance->processor->getTailSamples();
                analyser = std::make_unique<DecayAnalyser>(rate, reader_->channelCount(), reader_->frames() + tail);
                sinks.push_back(analyser.get());
            }
            error = render(*instance, *reader_, request, sinks,
                           [this, rate](size_t done, size_t total) { context_.progress->update(index_, done, total, rate); },
                           summary_);
            releaseInstance(std::move(instance));
        }
        if (!error.empty()) return describe() + ": " + error;
        outputCreated_ = false;  // complete: a failing plot does not take it away
        writer_.reset();
        if (analyser) {
            if (std::string plotted = drawDecayPlot(analyser->result(), plotTitle(), job_.plot); !plotted.empty())
                return "cannot write the plot '" + job_.plot + "': " + plotted;
        }
        return {};
    }

    std::unique_ptr<lumeokit::host::Instance> makeInstance() {
        // The lock covers construction only; the rendering runs outside it, so jobs can work in
        // parallel.
        std::lock_guard<std::mutex> lock(*context_.instanceLifetime);
        return std::make_unique<lumeokit::host::Instance>(context_.factory);
    }

    void releaseInstance(std::unique_ptr<lumeokit::host::Instance> instance) {
        std::lock_guard<std::mutex> lock(*context_.instanceLifetime);
        instance.reset();
    }

    std::string describe() const { return job_.input.empty() ? "the impulse response" : "'" + job_.input + "'"; }

    std::string plotTitle() const {
        const std::string what = job_.input.empty() ? "Impulse response" : fs::path(job_.output).filename().string();
        return what + " \u2014 " + context_.settingsCaption + ", " + formatNumber(reader_->sampleRate()) + " Hz";
    }

    bool report() {
        // Comes before the quiet check, so the file is marked finished whether or not a line is
        // printed.
        context_.progress->fileFinished(index_);
        if (context_.quiet) return true;
        const double rate = reader_->sampleRate();
        // At 48000 Hz, 144000 frames out for 48000 in print as 3 s, of which 2 s reverb tail. The
        // difference below is taken in doubles, so an output shorter than its input would give a
        // negative number.
        const double seconds = summary_.outputFrames / rate;
        std::string line = "lumeo-render: wrote ";
        if (job_.input.empty())
            line += "the impulse response to '" + job_.output + "' (" + formatNumber(seconds) + " s)";
        else
            line += "'" + job_.output + "' (" + formatNumber(seconds) + " s, of which " +
                    formatNumber((double(summary_.outputFrames) - double(summary_.inputFrames)) / rate) + " s reverb tail)";
        if (!job_.plot.empty()) line += " and its decay plot to '" + job_.plot + "'";
        context_.progress->message(line);
        return true;
    }

    const RenderContext& context_;
    const RenderJob& job_;
    int index_;
    std::unique_ptr<AudioReader> reader_;
    std::unique_ptr<AudioWriter> writer_;
    bool outputCreated_ = false;
    RenderSummary summary_;
};

}  // namespace

bool runRenderJob(const RenderContext& context, const RenderJob& job, int index) { return Job(context, job, index).run(); }

}  // namespace lumeokit::render
