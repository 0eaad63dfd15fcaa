// lumeo-render: its command line, its WAV codec and whole renders through the real built module.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "audio_file.h"
#include "decay_analysis.h"
#include "host/host.h"
#include "render_cli.h"
#include "render_options.h"
#include "render_test_support.h"
#include "test_signal.h"
#include "wav_file.h"

namespace {

using namespace lumeokit::render;
using namespace Steinberg;
namespace fs = std::filesystem;

// Messages are compared whole, so rewording one in parseOptions means changing it here too.
TEST(RenderOptions, ParsesPlainUnitsAndRefusesWhatItDoesNotKnow) {
    Options o;
    // Covers both ways of giving a value, "--mix=40" and "--decay 2.5", and an input that stands
    // between options.
    ASSERT_EQ(parseOptions({"--decay", "2.5", "--mix=40", "--low-cut", "150", "--bypass", "--block", "64",
                            "--precision", "64", "-j", "3", "--quiet", "--plot", "d.png", "in.wav", "-o", "out.flac"},
                           o),
              "");
    EXPECT_EQ(o.inputs, std::vector<std::string>{"in.wav"});
    EXPECT_EQ(o.output, "out.flac");
    EXPECT_EQ(o.decaySeconds, 2.5);
    EXPECT_EQ(o.mixPercent, 40.0);
    EXPECT_EQ(o.lowCutHz, 150.0);
    EXPECT_TRUE(o.bypass);
    EXPECT_EQ(o.block, 64);
    EXPECT_EQ(o.precision, 64);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.plotPath, "d.png");

    Options batch;
    ASSERT_EQ(parseOptions({"a.wav", "b.wav", "c.wav", "-o", "wet/"}, batch), "");
    EXPECT_EQ(batch.inputs, (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    // Without -j the count stays 0, which asks for one job per processor core.
    EXPECT_EQ(batch.jobs, 0);
    Options impulse;
    ASSERT_EQ(parseOptions({"--impulse", "ir.wav", "--rate", "96000", "--decay", "8"}, impulse), "");
    EXPECT_EQ(impulse.impulsePath, "ir.wav");
    EXPECT_EQ(impulse.rate, 96000.0);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each row breaks one rule and is otherwise complete, so that no other check can answer first.
    // The row with --rate 8000 fails inside the argument loop; the one with --rate 48000 passes
    // there and fails in the checks after it.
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
        {{"-j", "0", "in.wav", "-o", "o.wav"}, "-j needs a whole number from 1 to 256"},
        {{"-o", "o.wav"}, "no input file"},
        {{"in.wav"}, "no output file (-o OUTPUT)"},
        {{"--impulse", "ir.wav", "in.wav"}, "--impulse takes no input file ('in.wav')"},
        {{"--impulse", "ir.wav", "-o", "o.wav"}, "--impulse names its own output; leave out -o"},
        {{"--impulse", "ir.wav", "--rate", "8000"}, "--rate needs a whole number of Hz from 22050 to 192000"},
        {{"--rate", "48000", "in.wav", "-o", "o.wav"}, "--rate is for --impulse; a file renders at its own rate"},
        {{"--plot", "d.svg", "in.wav", "-o", "o.wav"}, "--plot writes a PNG file (use .png), not 'd.svg'"},
        {{"--plot", "d.png", "a.wav", "b.wav", "-o", "wet/"}, "--plot takes one input file"},
    };
    for (const Case& c : refused) {
        // A fresh object per row is needed because parseOptions appends to inputs and does not
        // reset what it was given.
        Options options;
        EXPECT_EQ(parseOptions(c.args, options), c.error);
    }
}

// Gives each test its own directory, made before the test body and deleted with its contents
// afterwards, so tests can reuse plain names such as "dry.wav".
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
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a reader can open it straight away.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    fs::path dir;
};

// A canonical 44-byte-header PCM WAV with the given raw sample bytes.
std::string pcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples) {
    // Writes the n lowest bytes of v, lowest first, as WAV headers need: le(44100, 4), which is
    // 0xAC44, gives 44 AC 00 00.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
        return s;
    };
    // Bytes per frame: 2 channels of 16 bits give 4. Integer division turns 12-bit mono into 1,
    // which the malformed-file test makes use of.
    const uint16_t align = channels * bits / 8;
    // The RIFF size counts what follows its own 8 bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36, plus the samples. The format chunk has 16 bytes and
    // begins with type 1, plain PCM. No pad byte follows an odd number of sample bytes.
    return "RIFF" + le(36 + static_cast<uint32_t>(samples.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2) + "data" +
           le(static_cast<uint32_t>(samples.size()), 4) + samples;
}

using WavCodec = TempDir;

TEST_F(WavCodec, ReadsPcmAndRoundTripsFloat) {
    // 16-bit stereo: (0.5, -1.0), 24-bit mono: -0.25.
    writeBytes("s16.wav", pcmWav(2, 44100, 16, std::string("\x00\x40\x00\x80", 4)));
    // Bytes are lowest first: 00 00 E0 is 0xE00000, or -2097152 as a signed 24-bit number, and
    // divided by 8388608 that is -0.25. In the 16-bit file 0x4000 gives 16384 / 32768 = 0.5 and
    // 0x8000 gives -1.0. The explicit lengths keep the zero bytes, which would otherwise end the
    // string.
    writeBytes("s24.wav", pcmWav(1, 96000, 24, std::string("\x00\x00\xE0", 3)));
    AudioData a;
    ASSERT_EQ(readWav(path("s16.wav"), a), "");
    EXPECT_EQ(a.sampleRate, 44100.0);
    ASSERT_EQ(a.channelCount(), 2);
    EXPECT_EQ(a.channels[0], std::vector<double>{0.5});
    EXPECT_EQ(a.channels[1], std::vector<double>{-1.0});
    ASSERT_EQ(readWav(path("s24.wav"), a), "");
    // The same object held two channels from the read before, so comparing the whole list also
    // shows that readWav replaces old content.
    EXPECT_EQ(a.channels, std::vector<std::vector<double>>{{-0.25}});

    // 1.5 and -2.0 lie beyond full scale and would expose clipping. The first channel's values are
    // exact in 32-bit float and can be compared for equality; 1e-30 is not, so it is compared
    // after rounding to float.
    AudioData written{48000.0, {{0.125, -0.75, 1.5}, {0.0, 1e-30, -2.0}}};
    ASSERT_EQ(writeWav(path("f32.wav"), written), "");
    ASSERT_EQ(readWav(path("f32.wav"), a), "");
    EXPECT_EQ(a.sampleRate, 48000.0);
    EXPECT_EQ(a.channels[0], written.channels[0]);
    EXPECT_FLOAT_EQ(static_cast<float>(a.channels[1][1]), 1e-30f);
}

TEST_F(WavCodec, RefusesMalformedFilesWithoutCrashing) {
    // 44 header bytes and two stereo frames of 4 bytes. The cases below cut it at chunk borders:
    // 12 bytes end after "WAVE", 20 after the format chunk's id and size, 36 after the format
    // chunk's body.
    const std::string good = pcmWav(2, 44100, 16, std::string(8, '\x01'));
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    std::string zeroChannels = good;
    // Offset 22 is the low byte of the channel count; the high byte is 0 already, so the count
    // becomes 0.
    zeroChannels[22] = 0;
    // Well formed apart from the bit depth, so the reader gets as far as the sample format check.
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
    // Of the 8 sample bytes 5 are left: one frame of 4 and a single byte of the next, which is
    // dropped although the header still announces 8.
    EXPECT_EQ(a.frames(), 1u);
}

// Runs the command line tool in-process through renderMain and keeps the text it prints. Both
// stream arguments share one buffer, so a test sees output and errors in the order they were
// written.
class Render : public TempDir {
protected:
    int run(const std::vector<std::string>& args) {
        // Cleared first, so messages holds the text of the latest run alone; check it before
        // calling run again.
        messages.str("");
        return renderMain(args, messages, messages, false);
    }
    AudioData read(const char* name) {
        AudioData a;
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and do
        // not compile in a function that returns one. After a failed read the test goes on with
        // whatever a holds.
        EXPECT_EQ(readAudioFile(path(name), a), "") << name;
        return a;
    }
    // The input comes from the tool itself, so a fault in --generate-test-signal shows up in each
    // test that calls this.
    void makeDry() { ASSERT_EQ(run({"--generate-test-signal", path("dry.wav")}), 0) << messages.str(); }
    std::ostringstream messages;
};

// Seconds from the last loud input sample until the output stays 60 dB below its peak.
double decayTime(const AudioData& out, double lastInputSecond) {
    // One peak for all channels, so a quieter channel is measured against the louder one.
    double peak = 0.0;
    for (const auto& ch : out.channels)
        for (double v : ch) peak = std::max(peak, std::abs(v));
    // A factor of 1e-3 is -60 dB. The latest loud sample of any channel counts: at 48000 Hz,
    // sample 110400 is 2.3 s, and with the input ending at 1.3 s the result is 1.0 s. For pure
    // silence last stays 0 and the result is negative.
    size_t last = 0;
    for (const auto& ch : out.channels)
        for (size_t i = 0; i < ch.size(); ++i)
            if (std::abs(ch[i]) > peak * 1e-3) last = std::max(last, i);
    return last / out.sampleRate - lastInputSecond;
}

TEST_F(Render, TheTailLastsAboutAsLongAsDecaySays) {
    makeDry();
    const AudioData dry = read("dry.wav");
    // Pins the length of the generated signal, on which the frame limits below build.
    ASSERT_EQ(dry.frames(), static_cast<size_t>(kTestSignalSeconds * kTestSignalRate));
    for (double seconds : {1.0, 6.0}) {
        const std::string decay = std::to_string(seconds);
        ASSERT_EQ(run({"--decay", decay, path("dry.wav"), "-o", path("wet.wav")}), 0) << messages.str();
        const AudioData wet = read("wet.wav");
        EXPECT_GT(wet.frames(), dry.frames());
        // The plug-in's reported tail is 2 T + 0.5 s; exact zeros at its end are trimmed.
        EXPECT_LE(wet.frames(), dry.frames() + static_cast<size_t>((2 * seconds + 0.5) * dry.sampleRate) + 1);
        // 1.3 s is taken as the end of the sound in the test signal; a change to that signal has
        // to be followed here.
        const double measured = decayTime(wet, 1.3);
        // The bounds are wide because a decay read off a finished signal is an estimate: for 6 s
        // anything between 3 and 9 s passes.
        EXPECT_GT(measured, 0.5 * seconds) << decay;
        EXPECT_LT(measured, 1.5 * seconds) << decay;
    }
}

// With a mix of 0 the output must equal the input in every sample and in length, since whole
// vectors are compared. A latency error of one sample would fail it.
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

// Values outside a parameter's range are accepted by parseOptions and pulled to the nearest limit
// later, with a warning and a successful exit.
TEST_F(Render, ClampsOutOfRangeValuesWithAWarning) {
    makeDry();
    // The limit itself must be accepted; this file is overwritten further down.
    ASSERT_EQ(run({"--decay", "12", path("dry.wav"), "-o", path("limit.wav")}), 0);
    ASSERT_EQ(run({"--decay", "40", "--mix", "-5", path("dry.wav"), "-o", path("over.wav")}), 0);
    EXPECT_NE(messages.str().find("warning: --decay 40 is outside 0.5 to 12 s; using 12"), std::string::npos)
        << messages.str();
    EXPECT_NE(messages.str().find("warning: --mix -5 is outside 0 to 100 %; using 0"), std::string::npos);
    // Renders again with the clamped values given outright, 12 and 0, so that the two files can be
    // compared. It has to follow the message checks, because run clears the text.
    ASSERT_EQ(run({"--decay", "12", "--mix", "0", path("dry.wav"), "-o", path("limit.wav")}), 0);
    EXPECT_EQ(read("over.wav").channels, read("limit.wav").channels);
}

TEST_F(Render, ShowsProgressOnATerminalAndOnlyWarningsAndErrorsWhenQuiet) {
    makeDry();
    // run always passes false as the last argument, so this test calls renderMain itself and has
    // to clear the buffer by hand.
    messages.str("");
    ASSERT_EQ(renderMain({path("dry.wav"), "-o", path("wet.wav")}, messages, messages, true), 0);
    EXPECT_NE(messages.str().find("\r[########################] 100%"), std::string::npos) << messages.str();
    messages.str("");
    ASSERT_EQ(renderMain({"--quiet", "--decay", "40", path("dry.wav"), "-o", path("wet.wav")}, messages, messages, true), 0);
    // The comparison covers the whole text: even on a terminal, quiet leaves neither progress bar
    // nor summary around the warning.
    EXPECT_EQ(messages.str(), "lumeo-render: warning: --decay 40 is outside 0.5 to 12 s; using 12\n");
}

TEST_F(Render, BypassGivesTheInputBack) {
    makeDry();
    ASSERT_EQ(run({"--bypass", path("dry.wav"), "-o", path("wet.wav")}), 0) << messages.str();
    const AudioData dry = read("dry.wav"), wet = read("wet.wav");
    // The output may be longer than the input, so the comparison covers the input's length; this
    // check keeps the indexing within bounds.
    ASSERT_GE(wet.frames(), dry.frames());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < dry.frames(); ++i) ASSERT_NEAR(wet.channels[c][i], dry.channels[c][i], 1e-6) << i;
}

TEST_F(Render, RefusesWhatItCannotRender) {
    makeDry();
    // The WAV writer takes three channels and unusual rates, so the refusals below come from the
    // renderer and not from the codec.
    ASSERT_EQ(writeWav(path("three.wav"), AudioData{48000.0, {{0.1}, {0.2}, {0.3}}}), "");
    // 8000 and 384000 Hz lie on either side of the accepted 22050 to 192000.
    ASSERT_EQ(writeWav(path("slow.wav"), AudioData{8000.0, {{0.1, 0.2}}}), "");
    ASSERT_EQ(writeWav(path("fast.wav"), AudioData{384000.0, {{0.1, 0.2}}}), "");
    writeBytes("junk.wav", "not audio at all");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Shared by most rows. No row may create it, which is checked after each run, so a leftover
    // file is reported at the row that made it.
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
        {{path("dry.wav"), path("junk.wav"), "-o", out}, "several input files need a folder for -o (end it with /)"},
        {{path("dry.wav"), "-o", dir.string() + "/"}, "is the input file"},
    };
    for (const Case& c : cases) {
        // Any nonzero code will do, because the rows fail at different stages and those do not
        // share one exit code.
        EXPECT_NE(run(c.args), 0) << c.message;
        EXPECT_NE(messages.str().find(c.message), std::string::npos) << messages.str();
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
    // Three rows name dry.wav as their own output, directly, through "." and through its folder.
    // Its full length shows that none of them truncated it.
    EXPECT_EQ(read("dry.wav").frames(), static_cast<size_t>(kTestSignalSeconds * kTestSignalRate));
}

// The plain whole-file host loop: everything in memory, the latency cut off the front and the
// tail's exact zeros off the end.
AudioData renderWholeFile(const AudioData& in, int block) {
    // Serves as the reference for the streaming renderer, and so drives the plug-in through the
    // host classes without using any of the renderer's code.
    lumeokit::host::Module module(lumeokit::host::builtModulePath());
    // The module is entered before its factory is used and left after everything obtained from it
    // is gone.
    EXPECT_TRUE(module.enter());
    IPluginFactory* factory = module.factory();
    AudioData out{in.sampleRate, std::vector<std::vector<double>>(in.channelCount())};
    {
        // The inner scope destroys the instance before the factory is released and the module is
        // left.
        lumeokit::host::Instance instance(factory);
        EXPECT_EQ(instance.start(in.sampleRate, block), kResultOk);
        const size_t latency = instance.processor->getLatencySamples();
        // The tail is rendered by feeding silence after the input ends. Cutting the latency off
        // the front leaves total - latency samples per channel.
        const size_t total = in.frames() + instance.processor->getTailSamples();
        lumeokit::host::AudioBus<float> input(in.channelCount(), block), output(in.channelCount(), block);
        for (size_t start = 0; start < total; start += block) {
            // The last block is shorter when block does not divide total.
            const auto n = static_cast<int32>(std::min<size_t>(block, total - start));
            for (int c = 0; c < in.channelCount(); ++c)
                for (int32 s = 0; s < n; ++s)
                    input.channel(c)[s] = start + s < in.frames() ? static_cast<float>(in.channels[c][start + s]) : 0.0f;
            EXPECT_EQ(instance.process(&input, &output, n), kResultOk);
            for (int c = 0; c < in.channelCount(); ++c)
                for (int32 s = 0; s < n; ++s)
                    if (start + s >= latency) out.channels[c].push_back(output.channel(c)[s]);
        }
    }
    factory->release();
    module.exit();
    // Starts at the input's length, so trimming never makes the result shorter than the input.
    // Each channel is searched backwards down to the current keep, and the longest one wins: with
    // 1000 input frames and last nonzero samples at 1499 on the left and 1200 on the right, keep
    // becomes 1500 and stays there.
    size_t keep = in.frames();
    for (const auto& channel : out.channels)
        for (size_t i = channel.size(); i > keep; --i)
            if (channel[i - 1] != 0.0) {
                keep = i;
                break;
            }
    // Brings the channels to one common length, as AudioData is indexed by frame across them.
    for (auto& channel : out.channels) channel.resize(keep);
    return out;
}

TEST_F(Render, StreamingGivesTheWholeFileResultSampleForSample) {
    // Several read chunks long, in blocks that do not divide them.
    fixtures::NoiseReader noise(48000.0, 5 * kStreamFrames + 123);
    AudioData dry;
    ASSERT_EQ(readAll(noise, dry), "");
    ASSERT_EQ(writeWav(path("long.wav"), dry), "");
    // Reads the file back so that the reference render starts from the very samples the tool will
    // read, after any rounding to the file's sample format.
    ASSERT_EQ(readAudioFile(path("long.wav"), dry), "");
    ASSERT_EQ(run({"--block", "1000", path("long.wav"), "-o", path("wet.wav")}), 0) << messages.str();
    const AudioData streamed = read("wet.wav");
    // The block size must match the --block value above, for both renders to hand the plug-in the
    // same blocks.
    const AudioData whole = renderWholeFile(dry, 1000);
    // Makes sure there is a tail, without which the comparison would say nothing about how it is
    // rendered and trimmed.
    ASSERT_GT(whole.frames(), dry.frames());
    ASSERT_EQ(streamed.frames(), whole.frames());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < whole.frames(); ++i) ASSERT_EQ(streamed.channels[c][i], whole.channels[c][i]) << c << " " << i;
}

TEST_F(Render, ABatchRendersEveryGoodFileAndReportsTheBrokenOne) {
    makeDry();
    fs::copy_file(path("dry.wav"), path("a.wav"));
    fs::copy_file(path("dry.wav"), path("b.wav"));
    writeBytes("broken.wav", "RIFF and then nothing useful");
    // The same settings for a single file give the reference for the batch outputs.
    ASSERT_EQ(run({"--mix", "30", path("dry.wav"), "-o", path("single.wav")}), 0) << messages.str();
    const std::string wet = (dir / "wet").string() + "/";
    // The broken file stands between two good ones, so the output for b.wav shows that a failure
    // does not stop the batch. The exit code is 1 for files that failed, against 2 for a command
    // line refused as a whole.
    EXPECT_EQ(run({"-j", "3", "--mix", "30", path("a.wav"), path("broken.wav"), path("b.wav"), "-o", wet}), 1);
    const std::string text = messages.str();
    EXPECT_NE(text.find("lumeo-render: cannot read '" + path("broken.wav") + "': "), std::string::npos) << text;
    EXPECT_NE(text.find("lumeo-render: 1 of 3 files failed\n"), std::string::npos) << text;
    size_t lines = 0;
    // The comparison yields 0 or 1, so this counts line ends.
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, 4u) << text;  // two written, one error, the count
    EXPECT_FALSE(fs::exists(dir / "wet" / "broken.wav"));
    for (const char* name : {"a.wav", "b.wav"}) {
        AudioData out;
        ASSERT_EQ(readAudioFile((dir / "wet" / name).string(), out), "") << name;
        // Equality with the single render shows that parallel jobs do not disturb each other's
        // results.
        EXPECT_EQ(out.channels, read("single.wav").channels) << name;
    }
}

TEST_F(Render, ABatchRefusesTwoInputsOfOneNameAndOverwritingAnInput) {
    makeDry();
    fs::create_directories(dir / "other");
    fs::copy_file(path("dry.wav"), dir / "other" / "dry.wav");
    // Outputs are named after the inputs, so both would become wet/dry.wav.
    EXPECT_EQ(run({path("dry.wav"), (dir / "other" / "dry.wav").string(), "-o", path("wet") + "/"}), 2);
    EXPECT_NE(messages.str().find("would both be written to"), std::string::npos) << messages.str();
    fs::copy_file(path("dry.wav"), path("a.wav"));
    // Without a closing slash, an existing directory still counts as a folder. The output for the
    // second input would then be other/dry.wav, the input itself.
    EXPECT_EQ(run({path("a.wav"), (dir / "other" / "dry.wav").string(), "-o", (dir / "other").string()}), 2);
    EXPECT_NE(messages.str().find("is the input file"), std::string::npos) << messages.str();
    // The refusal comes before any work, so not even the output folder is made.
    EXPECT_FALSE(fs::exists(dir / "wet"));
}

DecayAnalysis analyseFile(const std::string& file) {
    AudioData audio;
    EXPECT_EQ(readAudioFile(file, audio), "") << file;
    // The analyser is told rate, channels and length up front, so the file is read completely
    // before it is built.
    DecayAnalyser analyser(audio.sampleRate, audio.channelCount(), audio.frames());
    EXPECT_EQ(writeAll(analyser, audio), "");
    return analyser.result();
}

// Returns a reference into analysis, which has to outlive its use. Centres are compared exactly,
// so pass one of the analyser's own values, such as 125 or 500.
const DecayCurve& band(const DecayAnalysis& analysis, double centreHz) {
    for (const DecayCurve& c : analysis.curves)
        if (c.centreHz == centreHz) return c;
    ADD_FAILURE() << "no " << centreHz << " Hz band";
    // The failure is recorded already; the reference still needs something to refer to, so this
    // relies on curves not being empty.
    return analysis.curves.front();
}

using Impulse = Render;

// Unlike a file render, the impulse response keeps the plug-in's latency at its front, so the
// first nonzero sample is the reported latency.
TEST_F(Impulse, StartsAtTheLatencyAndEndsWhereTheTailFallsBelow120dB) {
    struct Case {
        const char* rate;
        size_t latency;  // what the plug-in reports at that rate
    };
    for (const Case& c : {Case{"48000", 32}, Case{"96000", 71}}) {
        ASSERT_EQ(run({"--impulse", path("ir.wav"), "--rate", c.rate, "--decay", "2"}), 0) << messages.str();
        const AudioData ir = read("ir.wav");
        ASSERT_EQ(ir.channelCount(), 2);
        EXPECT_EQ(ir.sampleRate, std::stod(c.rate));
        // Starts at the length, so an entirely silent file gives a value that cannot match the
        // latency.
        size_t first = ir.frames();
        for (const auto& channel : ir.channels)
            for (size_t i = 0; i < channel.size(); ++i)
                if (channel[i] != 0.0) {
                    first = std::min(first, i);
                    break;
                }
        EXPECT_EQ(first, c.latency) << c.rate;
        // Shorter than 2 x Decay + 0.5 s: the tail reached -120 dB first, at the last sample kept.
        EXPECT_LT(ir.frames(), static_cast<size_t>(4.5 * ir.sampleRate));
        // 1e-6 is -120 dB relative to 1.0. The louder channel decides, as the other may have
        // dropped below that earlier.
        EXPECT_GT(std::max(std::abs(ir.channels[0].back()), std::abs(ir.channels[1].back())), 1e-6);
    }
    EXPECT_NE(messages.str().find("wrote the impulse response to '" + path("ir.wav") + "'"), std::string::npos);
}

TEST_F(Impulse, TheMidBandRingsLongerWithDecayAndLowCutTakesAwayTheLows) {
    // Zero makes the first round require just a positive RT60; each later one must exceed the one
    // before by more than 30 percent.
    double previous = 0.0;
    for (const char* decay : {"1", "3", "8"}) {
        ASSERT_EQ(run({"--impulse", path("ir.wav"), "--decay", decay}), 0) << messages.str();
        // The analysis is a temporary that lives to the end of this statement, so rt60 is copied
        // out and no reference to the curve is kept.
        const std::optional<double> rt60 = band(analyseFile(path("ir.wav")), 500).rt60;
        ASSERT_TRUE(rt60) << decay;
        EXPECT_GT(*rt60, 1.3 * previous) << decay;
        previous = *rt60;
    }
    ASSERT_EQ(run({"--impulse", path("full.wav")}), 0) << messages.str();
    ASSERT_EQ(run({"--impulse", path("cut.wav"), "--low-cut", "1000"}), 0) << messages.str();
    const DecayAnalysis full = analyseFile(path("full.wav")), cut = analyseFile(path("cut.wav"));
    // A ratio of energies, hence 10 and not 20 times the logarithm. More than 20 dB at 125 Hz
    // means that less than a hundredth of the energy is left; within 3 dB at 4000 Hz means a
    // change by less than a factor of about two.
    auto dropDb = [&](double centre) { return 10.0 * std::log10(band(full, centre).energy / band(cut, centre).energy); };
    EXPECT_GT(dropDb(125), 20.0);
    EXPECT_LT(std::abs(dropDb(4000)), 3.0);
}

#if !defined(_WIN32)
TEST_F(Render, ReadsAndWritesFlacAndAiff) {
    makeDry();
    ASSERT_EQ(run({"--mix", "0", path("dry.wav"), "-o", path("dry.flac")}), 0) << messages.str();
    // Takes the FLAC file as its input, so comparing the AIFF with the first WAV covers reading
    // and writing of both formats. The tolerance is two steps of a 24-bit sample, about 2.4e-7.
    ASSERT_EQ(run({"--mix", "0", path("dry.flac"), "-o", path("dry.aiff")}), 0) << messages.str();
    const AudioData wav = read("dry.wav"), aiff = read("dry.aiff");
    ASSERT_EQ(aiff.frames(), wav.frames());
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < wav.frames(); ++i) ASSERT_NEAR(aiff.channels[c][i], wav.channels[c][i], 2.0 / (1 << 23));
}

TEST_F(Render, DrawsTheDecayPlotOfTheOutput) {
    makeDry();
    ASSERT_EQ(run({"--plot", path("wet.png"), path("dry.wav"), "-o", path("wet.wav")}), 0) << messages.str();
    EXPECT_NE(messages.str().find("and its decay plot to '" + path("wet.png") + "'"), std::string::npos) << messages.str();
    std::ifstream png(path("wet.png"), std::ios::binary);
    // Zeroed, so a file shorter than 8 bytes fails the signature comparison instead of leaving
    // stray bytes in it.
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
}
#else
TEST_F(Render, ThisBuildWritesWavOnlyAndDrawsNoPlots) {
    makeDry();
    EXPECT_NE(run({path("dry.wav"), "-o", path("wet.flac")}), 0);
    EXPECT_NE(messages.str().find("this build writes WAV files only"), std::string::npos) << messages.str();
    // Refused before rendering starts: exit code 2, and the impulse response that was asked for
    // along with the plot is not written either.
    EXPECT_EQ(run({"--impulse", path("ir.wav"), "--plot", path("ir.png")}), 2);
    EXPECT_EQ(messages.str(), "lumeo-render: this build cannot draw plots (--plot needs Cairo, which the Windows build "
                              "does not include)\n");
    EXPECT_FALSE(fs::exists(path("ir.wav")));
}
#endif

}  // namespace
