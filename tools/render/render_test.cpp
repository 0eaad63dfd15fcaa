// lumeo-render: its command line, its WAV codec and whole renders through the real built module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "audio_file.h"
#include "render_cli.h"
#include "render_options.h"
#include "test_signal.h"
#include "wav_file.h"

namespace {

using namespace lumeorender;
namespace fs = std::filesystem;

TEST(RenderOptions, ParsesPlainUnitsAndRefusesWhatItDoesNotKnow) {
    Options o;
    ASSERT_EQ(parseOptions({"--decay", "2.5", "--mix=40", "--low-cut", "150", "--bypass", "--block", "64",
                            "--precision", "64", "in.wav", "-o", "out.flac"},
                           o),
              "");
    EXPECT_EQ(o.input, "in.wav");
    EXPECT_EQ(o.output, "out.flac");
    EXPECT_EQ(o.decaySeconds, 2.5);
    EXPECT_EQ(o.mixPercent, 40.0);
    EXPECT_EQ(o.lowCutHz, 150.0);
    EXPECT_TRUE(o.bypass);
    EXPECT_EQ(o.block, 64);
    EXPECT_EQ(o.precision, 64);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case refused[] = {
        {{"--wet", "50", "in.wav", "-o", "o.wav"}, "unknown option '--wet'"},
        {{"-x", "in.wav", "-o", "o.wav"}, "unknown option '-x'"},
        {{"--bypass=yes", "in.wav", "-o", "o.wav"}, "unknown option '--bypass=yes'"},
        {{"--decay", "long", "in.wav", "-o", "o.wav"}, "option --decay needs a number, not 'long'"},
        {{"--mix", "nan", "in.wav", "-o", "o.wav"}, "option --mix needs a number, not 'nan'"},
        {{"in.wav", "-o"}, "option -o needs a value"},
        {{"--block", "0", "in.wav", "-o", "o.wav"}, "--block needs a whole number from 1 to 65536"},
        {{"--block", "1.5", "in.wav", "-o", "o.wav"}, "--block needs a whole number from 1 to 65536"},
        {{"--precision", "16", "in.wav", "-o", "o.wav"}, "--precision is 32 or 64"},
        {{"a.wav", "b.wav", "-o", "o.wav"}, "more than one input file ('a.wav', 'b.wav')"},
        {{"-o", "o.wav"}, "no input file"},
        {{"in.wav"}, "no output file (-o OUTPUT)"},
    };
    for (const Case& c : refused) {
        Options options;
        EXPECT_EQ(parseOptions(c.args, options), c.error);
    }
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Unique per run: several builds may run these tests at once.
        dir = fs::temp_directory_path() /
              (std::string("lumeo-render-") + info->name() + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    void writeBytes(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    fs::path dir;
};

// A canonical 44-byte-header PCM WAV with the given raw sample bytes.
std::string pcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples) {
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return s;
    };
    const uint16_t align = channels * bits / 8;
    return "RIFF" + le(36 + static_cast<uint32_t>(samples.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2) + "data" +
           le(static_cast<uint32_t>(samples.size()), 4) + samples;
}

using WavCodec = TempDir;

TEST_F(WavCodec, ReadsPcmAndRoundTripsFloat) {
    // 16-bit stereo: (0.5, -1.0), 24-bit mono: -0.25.
    writeBytes("s16.wav", pcmWav(2, 44100, 16, std::string("\x00\x40\x00\x80", 4)));
    writeBytes("s24.wav", pcmWav(1, 96000, 24, std::string("\x00\x00\xE0", 3)));
    AudioData a;
    ASSERT_EQ(readWav(path("s16.wav"), a), "");
    EXPECT_EQ(a.sampleRate, 44100.0);
    ASSERT_EQ(a.channelCount(), 2);
    EXPECT_EQ(a.channels[0], std::vector<double>{0.5});
    EXPECT_EQ(a.channels[1], std::vector<double>{-1.0});
    ASSERT_EQ(readWav(path("s24.wav"), a), "");
    EXPECT_EQ(a.channels, std::vector<std::vector<double>>{{-0.25}});

    AudioData written{48000.0, {{0.125, -0.75, 1.5}, {0.0, 1e-30, -2.0}}};
    ASSERT_EQ(writeWav(path("f32.wav"), written), "");
    ASSERT_EQ(readWav(path("f32.wav"), a), "");
    EXPECT_EQ(a.sampleRate, 48000.0);
    EXPECT_EQ(a.channels[0], written.channels[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(a.channels[1][1]), 1e-30f);
}

TEST_F(WavCodec, RefusesMalformedFilesWithoutCrashing) {
    const std::string good = pcmWav(2, 44100, 16, std::string(8, '\x01'));
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    std::string zeroChannels = good;
    zeroChannels[22] = 0;
    std::string twelveBit = pcmWav(1, 44100, 12, "ab");
    const Case cases[] = {
        {"empty.wav", "", "not a WAV file"},
        {"text.wav", "hello, this is not audio", "not a WAV file"},
        {"riff.wav", good.substr(0, 12), "no format chunk"},
        {"header.wav", good.substr(0, 20), "malformed format chunk"},
        {"nodata.wav", good.substr(0, 36), "no audio data"},
        {"zero.wav", zeroChannels, "malformed format chunk"},
        {"12bit.wav", twelveBit, "unsupported sample format (PCM 8/16/24/32-bit or float 32/64-bit only)"},
    };
    for (const Case& c : cases) {
        writeBytes(c.name, c.bytes);
        AudioData a;
        EXPECT_EQ(readWav(path(c.name), a), c.error) << c.name;
    }
    // A data chunk cut short keeps the whole frames it holds.
    writeBytes("cut.wav", good.substr(0, good.size() - 3));
    AudioData a;
    ASSERT_EQ(readWav(path("cut.wav"), a), "");
    EXPECT_EQ(a.frames(), 1u);
}

class Render : public TempDir {
protected:
    int run(const std::vector<std::string>& args) {
        messages.str("");
        return renderMain(args, messages, messages, false);
    }
    AudioData read(const char* name) {
        AudioData a;
        EXPECT_EQ(readAudioFile(path(name), a), "") << name;
        return a;
    }
    void makeDry() { ASSERT_EQ(run({"--generate-test-signal", path("dry.wav")}), 0) << messages.str(); }
    std::ostringstream messages;
};

// Seconds from the last loud input sample until the output stays 60 dB below its peak.
double decayTime(const AudioData& out, double lastInputSecond) {
    double peak = 0.0;
    for (const auto& ch : out.channels)
        for (double v : ch) peak = std::max(peak, std::abs(v));
    size_t last = 0;
    for (const auto& ch : out.channels)
        for (size_t i = 0; i < ch.size(); ++i)
            if (std::abs(ch[i]) > peak * 1e-3) last = std::max(last, i);
    return last / out.sampleRate - lastInputSecond;
}

TEST_F(Render, TheTailLastsAboutAsLongAsDecaySays) {
    makeDry();
    const AudioData dry = read("dry.wav");
    ASSERT_EQ(dry.frames(), static_cast<size_t>(kTestSignalSeconds * kTestSignalRate));
    for (double seconds : {1.0, 6.0}) {
        const std::string decay = std::to_string(seconds);
        ASSERT_EQ(run({"--decay", decay, path("dry.wav"), "-o", path("wet.wav")}), 0) << messages.str();
        const AudioData wet = read("wet.wav");
        EXPECT_GT(wet.frames(), dry.frames());
        // The plug-in's reported tail is 2 T + 0.5 s; exact zeros at its end are trimmed.
        EXPECT_LE(wet.frames(), dry.frames() + static_cast<size_t>((2 * seconds + 0.5) * dry.sampleRate) + 1);
        const double measured = decayTime(wet, 1.3);
        EXPECT_GT(measured, 0.5 * seconds) << decay;
        EXPECT_LT(measured, 1.5 * seconds) << decay;
    }
}

TEST_F(Render, DryRenderIsTheInputAlignedToTheSample) {
    makeDry();
    const AudioData dry = read("dry.wav");
    for (const char* precision : {"32", "64"}) {
        ASSERT_EQ(run({"--mix", "0", "--precision", precision, "--block", "100", path("dry.wav"), "-o", path("wet.wav")}), 0)
            << messages.str();
        const AudioData wet = read("wet.wav");
        // Latency is compensated and a dry signal leaves no tail.
        EXPECT_EQ(wet.channels, dry.channels) << precision;
    }
}

TEST_F(Render, ClampsOutOfRangeValuesWithAWarning) {
    makeDry();
    ASSERT_EQ(run({"--decay", "12", path("dry.wav"), "-o", path("limit.wav")}), 0);
    ASSERT_EQ(run({"--decay", "40", "--mix", "-5", path("dry.wav"), "-o", path("over.wav")}), 0);
    EXPECT_NE(messages.str().find("warning: --decay 40 is outside 0.5 to 12 s; using 12"), std::string::npos)
        << messages.str();
    EXPECT_NE(messages.str().find("warning: --mix -5 is outside 0 to 100 %; using 0"), std::string::npos);
    ASSERT_EQ(run({"--decay", "12", "--mix", "0", path("dry.wav"), "-o", path("limit.wav")}), 0);
    EXPECT_EQ(read("over.wav").channels, read("limit.wav").channels);
}

TEST_F(Render, BypassGivesTheInputBack) {
    makeDry();
    ASSERT_EQ(run({"--bypass", path("dry.wav"), "-o", path("wet.wav")}), 0) << messages.str();
    const AudioData dry = read("dry.wav"), wet = read("wet.wav");
    ASSERT_GE(wet.frames(), dry.frames());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < dry.frames(); ++i) ASSERT_NEAR(wet.channels[c][i], dry.channels[c][i], 1e-6) << i;
}

TEST_F(Render, RefusesWhatItCannotRender) {
    makeDry();
    ASSERT_EQ(writeWav(path("three.wav"), AudioData{48000.0, {{0.1}, {0.2}, {0.3}}}), "");
    ASSERT_EQ(writeWav(path("slow.wav"), AudioData{8000.0, {{0.1, 0.2}}}), "");
    ASSERT_EQ(writeWav(path("fast.wav"), AudioData{384000.0, {{0.1, 0.2}}}), "");
    writeBytes("junk.wav", "not audio at all");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string out = path("out.wav");
    const Case cases[] = {
        {{path("missing.wav"), "-o", out}, "cannot read '" + path("missing.wav") + "'"},
        {{path("junk.wav"), "-o", out}, "cannot read '" + path("junk.wav") + "'"},
        {{path("three.wav"), "-o", out}, "has 3 channels; only mono and stereo files can be rendered"},
        {{path("slow.wav"), "-o", out}, "is at 8000 Hz; the plug-in runs at 22050 to 192000 Hz"},
        {{path("fast.wav"), "-o", out}, "is at 384000 Hz; the plug-in runs at 22050 to 192000 Hz"},
        {{path("dry.wav"), "-o", path("dry.wav")}, "is the input file"},
        {{path("dry.wav"), "-o", (dir / "." / "dry.wav").string()}, "is the input file"},
        {{"--plugin", path("nothing.vst3"), path("dry.wav"), "-o", out}, "cannot load the plug-in"},
        {{"--frobnicate", path("dry.wav"), "-o", out}, "unknown option '--frobnicate'"},
        {{path("dry.wav"), "-o", path("out.mp3")}, "cannot write '" + path("out.mp3") + "': "},
    };
    for (const Case& c : cases) {
        EXPECT_NE(run(c.args), 0) << c.message;
        EXPECT_NE(messages.str().find(c.message), std::string::npos) << messages.str();
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
    EXPECT_EQ(read("dry.wav").frames(), static_cast<size_t>(kTestSignalSeconds * kTestSignalRate));
}

#if !defined(_WIN32)
TEST_F(Render, ReadsAndWritesFlacAndAiff) {
    makeDry();
    ASSERT_EQ(run({"--mix", "0", path("dry.wav"), "-o", path("dry.flac")}), 0) << messages.str();
    ASSERT_EQ(run({"--mix", "0", path("dry.flac"), "-o", path("dry.aiff")}), 0) << messages.str();
    const AudioData wav = read("dry.wav"), aiff = read("dry.aiff");
    ASSERT_EQ(aiff.frames(), wav.frames());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < wav.frames(); ++i) ASSERT_NEAR(aiff.channels[c][i], wav.channels[c][i], 2.0 / (1 << 23));
}
#else
TEST_F(Render, ThisBuildWritesWavOnly) {
    makeDry();
    EXPECT_NE(run({path("dry.wav"), "-o", path("wet.flac")}), 0);
    EXPECT_NE(messages.str().find("this build writes WAV files only"), std::string::npos) << messages.str();
}
#endif

}  // namespace
