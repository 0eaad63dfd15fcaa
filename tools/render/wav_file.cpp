/*
 * Reads and writes WAV files as streams, converting between the file's little-endian interleaved
 * samples and per-channel doubles. The reader scans the chunk headers once on opening, then
 * decodes the data chunk in pieces. The writer puts down a header with zero sizes, appends samples
 * and rewrites the header at the end, so a file is complete only after finish. The factory
 * functions hand out a reader or writer only when opening succeeded; otherwise they return null
 * and set the error.
 */
#include "wav_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace lumeokit::render {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Stays below the 32-bit limit so that the RIFF size, which is 50 bytes more than the audio, still
// fits its field.
constexpr uint64_t kMaxDataBytes = 0xFFFFFF00u;

// Handles up to four bytes, starting with the most significant one at the end: the bytes 34 12
// (hex) give 0x1234. Working by shifts makes the result independent of the machine's byte order.
uint32_t le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Expects a format that parseFormat has accepted; a float that is not 32 bits wide is taken to be
// 64.
double decodeSample(const unsigned char* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            // The value is assembled as an integer and its bits copied into the float, which
            // avoids alignment and aliasing trouble.
            const uint32_t u = le(p, 4);
            float v;
            std::memcpy(&v, &u, 4);
            return v;
        }
        const uint64_t u = le(p, 4) | (static_cast<uint64_t>(le(p + 4, 4)) << 32);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    // WAV stores 8-bit samples unsigned with silence at 128, so 0 becomes -1 and 192 becomes 0.5.
    if (f.bits == 8) return (p[0] - 128) / 128.0;
    const int bytes = f.bits / 8;
    const uint32_t u = le(p, bytes);
    // Sign-extend from the sample's own width.
    const int64_t v = static_cast<int64_t>(static_cast<uint64_t>(u) << (64 - f.bits)) >> (64 - f.bits);
    // Dividing by half the range puts full scale at -1: the 16-bit value 0xC000 is sign-extended
    // to -16384, and -16384 / 32768 gives -0.5.
    return static_cast<double>(v) / static_cast<double>(int64_t(1) << (f.bits - 1));
}

std::string parseFormat(const unsigned char* p, uint32_t size, Format& f) {
    if (size < 16) return "malformed format chunk";
    f.tag = static_cast<uint16_t>(le(p, 2));
    f.channels = static_cast<uint16_t>(le(p + 2, 2));
    f.rate = le(p + 4, 4);
    f.blockAlign = static_cast<uint16_t>(le(p + 12, 2));
    f.bits = static_cast<uint16_t>(le(p + 14, 2));
    // An extensible header keeps the real format tag further on, so the tag is replaced here and
    // the checks below treat both kinds alike.
    if (f.tag == kFormatExtensible) {
        if (size < 40) return "malformed extensible format chunk";
        f.tag = static_cast<uint16_t>(le(p + 24, 2));  // first field of the sub-format GUID
    }
    const bool pcm = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool flt = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!pcm && !flt) return "unsupported sample format (PCM 8/16/24/32-bit or float 32/64-bit only)";
    // Rules out a zero block alignment, by which frames() divides, and any padding between
    // samples, since read steps by bits / 8. 24-bit stereo must therefore have an alignment of 6.
    if (f.channels == 0 || f.blockAlign != f.channels * (f.bits / 8)) return "malformed format chunk";
    return {};
}

// Usable only after open has succeeded, because the other methods rely on format_ and the data
// position it sets.
class WavReader : public AudioReader {
public:
    // Walks the chunk headers without reading the audio; the last data chunk is the one read.
    std::string open(const std::string& path) {
        file_.open(path, std::ios::binary);
        if (!file_) return "cannot open the file";
        file_.seekg(0, std::ios::end);
        const auto size = static_cast<uint64_t>(file_.tellg());
        file_.seekg(0);
        unsigned char header[12];
        if (size < 12 || !file_.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
            std::memcmp(header + 8, "WAVE", 4) != 0)
            return "not a WAV file";

        bool haveFormat = false, haveData = false;
        for (uint64_t pos = 12; pos + 8 <= size;) {
            unsigned char chunk[8];
            file_.seekg(static_cast<std::streamoff>(pos));
            if (!file_.read(reinterpret_cast<char*>(chunk), 8)) return "cannot read the file";
            const uint32_t chunkSize = le(chunk + 4, 4);
            const uint64_t body = pos + 8;
            // Limits a chunk to what the file holds. With 1000 bytes in the file, a body at 44 and
            // a declared size of 4000, 956 bytes are available.
            const uint64_t available = size - body < chunkSize ? size - body : chunkSize;
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                std::vector<unsigned char> bytes(static_cast<size_t>(available));
                if (!file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(available)))
                    return "cannot read the file";
                if (std::string error = parseFormat(bytes.data(), static_cast<uint32_t>(available), format_); !error.empty())
                    return error;
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                dataStart_ = body;
                dataBytes_ = available;  // a truncated file keeps the frames it holds
                haveData = true;
            }
            // RIFF pads chunks to an even length without counting the pad byte, so a chunk of 5
            // bytes takes up 6.
            pos = body + available + (chunkSize & 1u);
        }
        if (!haveFormat) return "no format chunk";
        if (!haveData) return "no audio data";
        // The scan may have left the stream elsewhere, so reading is set back to the start of the
        // audio with the state flags cleared.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(dataStart_));
        // The integer division in frames() ignores an incomplete last frame: 956 bytes at an
        // alignment of 6 give 159 frames.
        remaining_ = frames();
        return {};
    }

    double sampleRate() const override { return format_.rate; }
    int channelCount() const override { return format_.channels; }
    size_t frames() const override { return static_cast<size_t>(dataBytes_ / format_.blockAlign); }
    std::string error() const override { return error_; }

    size_t read(AudioData& block, size_t frames) override {
        const size_t n = frames < remaining_ ? frames : remaining_;
        bytes_.resize(n * format_.blockAlign);
        // Reaching the end returns 0 without an error. A failed read drops the whole piece,
        // records the error and sets remaining_ to 0, so later calls return 0 as well.
        if (n == 0 || !file_.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()))) {
            if (n > 0) error_ = "cannot read the file";
            remaining_ = 0;
            return 0;
        }
        remaining_ -= n;
        const int sampleSize = format_.bits / 8;
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < format_.channels; ++c)
                block.channels[c][i] = decodeSample(bytes_.data() + i * format_.blockAlign + c * sampleSize, format_);
        return n;
    }

private:
    std::ifstream file_;
    Format format_;
    uint64_t dataStart_ = 0;
    uint64_t dataBytes_ = 0;
    size_t remaining_ = 0;
    std::vector<unsigned char> bytes_;
    std::string error_;
};

// 32-bit float with a fact chunk; the sizes in the header are filled in when the file is finished.
class WavWriter : public AudioWriter {
public:
    WavWriter(double sampleRate, int channels)
        : rate_(static_cast<uint32_t>(sampleRate)), channels_(static_cast<uint32_t>(channels)) {}

    std::string create(const std::string& path) {
        file_.open(path, std::ios::binary | std::ios::trunc);
        if (!file_) return "cannot create the file";
        // The sizes are unknown yet, but the header's length is fixed at 58 bytes, so this one
        // reserves the space that finish overwrites.
        const std::string header = headerFor(0);
        file_.write(header.data(), static_cast<std::streamsize>(header.size()));
        return file_ ? std::string() : "cannot write the file";
    }

    std::string write(const AudioData& block, size_t frames) override {
        // Checked before anything is written, so the sizes in the header cannot overflow. In
        // stereo a frame takes 8 bytes, which allows 536870880 frames.
        if ((frames_ + frames) * channels_ * 4 > kMaxDataBytes) return "too much audio for a WAV file";
        bytes_.clear();
        for (size_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < channels_; ++c) {
                const float v = static_cast<float>(block.channels[c][i]);
                uint32_t u;
                std::memcpy(&u, &v, 4);
                putLe(bytes_, u, 4);
            }
        file_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        frames_ += frames;
        return file_ ? std::string() : "cannot write the file";
    }

    std::string finish() override {
        const std::string header = headerFor(frames_);
        file_.seekp(0);
        file_.write(header.data(), static_cast<std::streamsize>(header.size()));
        file_.close();
        // A stream keeps its failure state, so this also catches an earlier failed write as well
        // as one while closing.
        return file_ ? std::string() : "cannot write the file";
    }

private:
    std::string headerFor(uint64_t frames) const {
        const auto dataBytes = static_cast<uint32_t>(frames * channels_ * 4);
        std::string out;
        out += "RIFF";
        // Counts everything after this field: 4 for the WAVE tag, 26 for the format chunk, 12 for
        // the fact chunk, 8 for the data chunk's header, and the audio.
        putLe(out, 4 + 26 + 12 + 8 + dataBytes, 4);
        out += "WAVEfmt ";
        // 18 bytes are the 16 basic ones plus the extension size, which is written as 0 below.
        putLe(out, 18, 4);
        putLe(out, kFormatFloat, 2);
        putLe(out, channels_, 2);
        putLe(out, rate_, 4);
        putLe(out, rate_ * channels_ * 4, 4);
        putLe(out, channels_ * 4, 2);
        putLe(out, 32, 2);
        putLe(out, 0, 2);
        out += "fact";
        putLe(out, 4, 4);
        putLe(out, static_cast<uint32_t>(frames), 4);
        out += "data";
        putLe(out, dataBytes, 4);
        return out;
    }

    uint32_t rate_;
    uint32_t channels_;
    uint64_t frames_ = 0;
    std::ofstream file_;
    std::string bytes_;
};

}  // namespace

std::unique_ptr<AudioReader> openWav(const std::string& path, std::string& error) {
    auto reader = std::make_unique<WavReader>();
    error = reader->open(path);
    if (!error.empty()) return nullptr;
    return reader;
}

std::unique_ptr<AudioWriter> createWav(const std::string& path, double sampleRate, int channels, std::string& error) {
    // Checked first because the writer stores the count unsigned, where a negative value would
    // become huge.
    if (channels < 1) {
        error = "no audio channels to write";
        return nullptr;
    }
    auto writer = std::make_unique<WavWriter>(sampleRate, channels);
    error = writer->create(path);
    if (!error.empty()) return nullptr;
    return writer;
}

std::string readWav(const std::string& path, AudioData& audio) {
    std::string error;
    const std::unique_ptr<AudioReader> reader = openWav(path, error);
    return reader ? readAll(*reader, audio) : error;
}

std::string writeWav(const std::string& path, const AudioData& audio) {
    std::string error;
    const std::unique_ptr<AudioWriter> writer = createWav(path, audio.sampleRate, audio.channelCount(), error);
    return writer ? writeAll(*writer, audio) : error;
}

}  // namespace lumeokit::render
