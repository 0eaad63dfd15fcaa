#include "wav_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lumeorender {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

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

double decodeSample(const unsigned char* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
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
    if (f.bits == 8) return (p[0] - 128) / 128.0;
    const int bytes = f.bits / 8;
    const uint32_t u = le(p, bytes);
    // Sign-extend from the sample's own width.
    const int64_t v = static_cast<int64_t>(static_cast<uint64_t>(u) << (64 - f.bits)) >> (64 - f.bits);
    return static_cast<double>(v) / static_cast<double>(int64_t(1) << (f.bits - 1));
}

std::string parseFormat(const unsigned char* p, uint32_t size, Format& f) {
    if (size < 16) return "malformed format chunk";
    f.tag = static_cast<uint16_t>(le(p, 2));
    f.channels = static_cast<uint16_t>(le(p + 2, 2));
    f.rate = le(p + 4, 4);
    f.blockAlign = static_cast<uint16_t>(le(p + 12, 2));
    f.bits = static_cast<uint16_t>(le(p + 14, 2));
    if (f.tag == kFormatExtensible) {
        if (size < 40) return "malformed extensible format chunk";
        f.tag = static_cast<uint16_t>(le(p + 24, 2));  // first field of the sub-format GUID
    }
    const bool pcm = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool flt = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!pcm && !flt) return "unsupported sample format (PCM 8/16/24/32-bit or float 32/64-bit only)";
    if (f.channels == 0 || f.blockAlign != f.channels * (f.bits / 8)) return "malformed format chunk";
    return {};
}

}  // namespace

std::string readWav(const std::string& path, AudioData& audio) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot open the file";
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "not a WAV file";

    Format format;
    bool haveFormat = false;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t pos = 12; pos + 8 <= size;) {
        const uint32_t chunkSize = le(data + pos + 4, 4);
        const size_t body = pos + 8;
        const size_t available = size - body < chunkSize ? size - body : chunkSize;
        if (std::memcmp(data + pos, "fmt ", 4) == 0) {
            if (const std::string error = parseFormat(data + body, static_cast<uint32_t>(available), format); !error.empty())
                return error;
            haveFormat = true;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = available;  // a truncated file keeps the frames it holds
        }
        pos = body + available + (chunkSize & 1u);
    }
    if (!haveFormat) return "no format chunk";
    if (!samples) return "no audio data";

    const size_t frames = sampleBytes / format.blockAlign;
    audio.sampleRate = format.rate;
    audio.channels.assign(format.channels, std::vector<double>(frames));
    const int sampleSize = format.bits / 8;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < format.channels; ++c)
            audio.channels[c][i] = decodeSample(samples + i * format.blockAlign + c * sampleSize, format);
    return {};
}

std::string writeWav(const std::string& path, const AudioData& audio) {
    const uint64_t dataBytes = static_cast<uint64_t>(audio.frames()) * audio.channelCount() * 4;
    if (audio.channelCount() < 1 || dataBytes > 0xFFFFFF00u) return "too much audio for a WAV file";
    const auto channels = static_cast<uint32_t>(audio.channelCount());
    std::string out;
    out.reserve(static_cast<size_t>(dataBytes) + 64);
    out += "RIFF";
    putLe(out, static_cast<uint32_t>(4 + 26 + 12 + 8 + dataBytes), 4);
    out += "WAVEfmt ";
    putLe(out, 18, 4);
    putLe(out, kFormatFloat, 2);
    putLe(out, channels, 2);
    putLe(out, static_cast<uint32_t>(audio.sampleRate), 4);
    putLe(out, static_cast<uint32_t>(audio.sampleRate) * channels * 4, 4);
    putLe(out, channels * 4, 2);
    putLe(out, 32, 2);
    putLe(out, 0, 2);
    out += "fact";
    putLe(out, 4, 4);
    putLe(out, static_cast<uint32_t>(audio.frames()), 4);
    out += "data";
    putLe(out, static_cast<uint32_t>(dataBytes), 4);
    for (size_t i = 0; i < audio.frames(); ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            const float v = static_cast<float>(audio.channels[c][i]);
            uint32_t u;
            std::memcpy(&u, &v, 4);
            putLe(out, u, 4);
        }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot create the file";
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    return file ? std::string() : "cannot write the file";
}

}  // namespace lumeorender
