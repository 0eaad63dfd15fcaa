// The progress line: what it says, how often it redraws and how messages cross it.
#include <gtest/gtest.h>

#include <sstream>

#include "progress_line.h"

namespace {

using namespace lumeokit::render;

TEST(ProgressLine, SaysShareAudioSecondsSpeedAndTimeLeft) {
    struct Case {
        ProgressState state;
        const char* line;
    };
    // In the third row 100 s spent on a quarter of the work leave 100 * 0.75 / 0.25 = 300 s, shown
    // as 5:00. The last row has just 0.1 s elapsed, under the 0.2 s minimum, so speed and time
    // left stay out.
    const Case cases[] = {
        {{0.0, 0.0, 0.0, 0, 1}, "[------------------------]   0%  0.0 s of audio"},
        {{0.5, 30.0, 2.0, 0, 1}, "[############------------]  50%  30.0 s of audio  15.0x realtime  2 s left"},
        {{0.25, 600.0, 100.0, 1, 4}, "[######------------------]  25%  600.0 s of audio  6.0x realtime  5:00 left  1/4 files"},
        {{0.1, 10.0, 400.0, 0, 1}, "[##----------------------]  10%  10.0 s of audio  0.0x realtime  1:00:00 left"},
        {{1.0, 8.5, 0.1, 1, 1}, "[########################] 100%  8.5 s of audio"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatProgress(c.state), c.line);
}

// The returned function points back at this object, so the object must stay in place for as long
// as the line uses it.
struct FakeClock {
    double now = 0.0;
    ProgressLine::Clock clock() {
        return [this] { return now; };
    }
};

TEST(ProgressLine, RedrawsAtMostTenTimesASecond) {
    std::ostringstream err;
    FakeClock time;
    ProgressLine line(err, true, 1, time.clock());
    int draws = 0;
    for (int step = 0; step <= 10000; ++step) {
        time.now = step * 0.0002;  // two seconds in all
        const size_t before = err.str().size();
        line.update(0, step, 10000, 48000.0);
        // A redraw writes at least a carriage return, so growth of the stream marks one draw.
        draws += err.str().size() != before;
    }
    // The first draw plus one for each 0.1 s of two seconds makes 21; the lower bound leaves room
    // for rounding in the time steps.
    EXPECT_GE(draws, 19);
    EXPECT_LE(draws, 21);
}

TEST(ProgressLine, MessagesGetTheirOwnCleanLineAndTheBarReturnsBelow) {
    std::ostringstream err;
    FakeClock time;
    ProgressLine line(err, true, 2, time.clock());
    line.update(0, 50, 100, 10.0);
    // 50 of 100 frames is half of one file, so 0.25 over two files, and 50 frames at 10 Hz are 5
    // s.
    const std::string bar = formatProgress({0.25, 5.0, 0.0, 0, 2});
    err.str("");
    line.message("lumeo-render: cannot read 'x.wav': not a WAV file");
    const std::string text = err.str();
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    // The bar is blanked out first, the message ends its own line, and the bar comes back after it.
    EXPECT_EQ(text.substr(0, newline), "\r" + std::string(bar.size(), ' ') + "\rlumeo-render: cannot read 'x.wav': not a WAV file");
    EXPECT_EQ(text.substr(newline + 1), "\r" + bar);
    line.close();
    // Closing blanks the bar and returns the cursor to the start of the line.
    EXPECT_EQ(err.str().back(), '\r');
}

TEST(ProgressLine, DrawsNothingWhenNotAsked) {
    std::ostringstream err;
    ProgressLine line(err, false, 1);
    line.update(0, 1, 2, 48000.0);
    line.fileFinished(0);
    line.message("lumeo-render: warning: something");
    line.close();
    EXPECT_EQ(err.str(), "lumeo-render: warning: something\n");
}

}  // namespace
