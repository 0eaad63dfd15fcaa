// The one-line progress bar on a terminal's standard error, shared by every file of a batch:
// percentage, audio seconds done, speed against real time and the time left, redrawn at most ten
// times a second. Messages printed while it shows replace it for their own line and it returns
// below them, so that every message stays one clean line.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace lumeokit::render {

struct ProgressState {
    double share = 0.0;         // 0 to 1
    double audioSeconds = 0.0;  // rendered so far
    double elapsedSeconds = 0.0;
    int filesDone = 0;
    int files = 1;
};

// The line itself, without the carriage return.
std::string formatProgress(const ProgressState& state);

class ProgressLine {
public:
    using Clock = std::function<double()>;  // seconds on a steady clock

    // Draws nothing unless `draw`; messages go to err either way. Thread-safe.
    ProgressLine(std::ostream& err, bool draw, int files, Clock clock = steadySeconds);

    // A file's render has got this far (frames at its rate).
    void update(int file, size_t done, size_t total, double sampleRate);
    void fileFinished(int file);
    void message(const std::string& line);
    // Takes the bar off the terminal for good.
    void close();

    static constexpr double kRedrawSeconds = 0.1;
    static double steadySeconds();

private:
    struct File {
        double share = 0.0;
        double audioSeconds = 0.0;
        bool finished = false;
    };
    void drawLocked(bool force);
    void eraseLocked();

    std::mutex mutex_;
    std::ostream& err_;
    bool draw_;
    Clock clock_;
    double started_;
    double lastDraw_ = -1.0;
    size_t shownWidth_ = 0;
    std::vector<File> files_;
};

}  // namespace lumeokit::render
