// WAV, FLAC and AIFF through libsndfile.
#include <sndfile.h>

#include <vector>

#include "audio_file.h"

namespace lumeokit::render {

namespace {

// WAV keeps 32-bit float, so nothing clips; FLAC and AIFF get 24-bit PCM, clipped rather than wrapped.
int formatFor(const std::string& path) {
    const std::string ext = extensionOf(path);
    if (ext == ".wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (ext == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (ext == ".aif" || ext == ".aiff") return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    // Zero stands for an unknown extension; checkOutputType relies on it being false.
    return 0;
}

// Owns the handle it is given and closes it on destruction. Reading reports only a count, so a
// caller that gets 0 must ask error() whether the input ended or failed.
class SndfileReader : public AudioReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~SndfileReader() override { sf_close(file_); }

    double sampleRate() const override { return info_.samplerate; }
    int channelCount() const override { return info_.channels; }
    size_t frames() const override { return info_.frames > 0 ? static_cast<size_t>(info_.frames) : 0; }
    std::string error() const override { return sf_error(file_) ? sf_strerror(file_) : ""; }

    size_t read(AudioData& block, size_t frames) override {
        // libsndfile counts frames here but delivers interleaved samples, so the buffer needs
        // frames times channels entries. In stereo, frame 3 sits at entries 6 and 7. The block's
        // channels must already have room for the requested frames.
        interleaved_.resize(frames * info_.channels);
        const sf_count_t got = sf_readf_double(file_, interleaved_.data(), static_cast<sf_count_t>(frames));
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < info_.channels; ++c) block.channels[c][i] = interleaved_[i * info_.channels + c];
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    std::vector<double> interleaved_;
};

class SndfileWriter : public AudioWriter {
public:
    SndfileWriter(SNDFILE* file, int channels) : file_(file), channels_(channels) {
        // Clipping has to be switched on for each handle; without it, samples beyond full scale
        // could wrap when converted to integer PCM.
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    // Closes the handle only if finish has not done so, as finish leaves it null.
    ~SndfileWriter() override {
        if (file_) sf_close(file_);
    }

    std::string write(const AudioData& block, size_t frames) override {
        interleaved_.resize(frames * channels_);
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c) interleaved_[i * channels_ + c] = block.channels[c][i];
        const auto n = static_cast<sf_count_t>(frames);
        // A count below the requested one means the write failed, for instance on a full disk.
        return sf_writef_double(file_, interleaved_.data(), n) == n ? std::string() : sf_strerror(file_);
    }

    // Closing completes the file, so its result is the last chance to report a failure. Call it
    // once, and write nothing afterwards, since the handle is gone.
    std::string finish() override {
        const int result = sf_close(file_);
        file_ = nullptr;
        return result == 0 ? std::string() : "cannot finish writing the file";
    }

private:
    SNDFILE* file_;
    int channels_;
    std::vector<double> interleaved_;
};

}  // namespace

std::unique_ptr<AudioReader> openAudioFile(const std::string& path, std::string& error) {
    // libsndfile expects the format field to be zero when opening for reading, hence the value
    // initialisation.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // No handle exists after a failed open, and a null argument asks for the error of that
        // open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, info);
}

std::string checkOutputType(const std::string& path) {
    return formatFor(path) ? std::string() : "unknown file type (use .wav, .flac, .aif or .aiff)";
}

std::unique_ptr<AudioWriter> createAudioFile(const std::string& path, double sampleRate, int channels,
                                             std::string& error) {
    error = checkOutputType(path);
    if (!error.empty()) return nullptr;
    SF_INFO info{};
    // libsndfile takes whole hertz, so a fractional rate is truncated.
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = formatFor(path);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<SndfileWriter>(file, channels);
}

}  // namespace lumeokit::render
