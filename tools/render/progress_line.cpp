/*
 * Shows a batch's progress as one line of text redrawn in place. Updates store a file's share and
 * audio seconds under the mutex, then drawLocked combines the files, formats the line and
 * remembers its width. That width lets eraseLocked blank the bar before a message is printed. The
 * functions ending in Locked expect the caller to hold the mutex.
 */
#include "progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumeokit::render {

namespace {

constexpr int kBarWidth = 24;

std::string formatDuration(double seconds) {
    // Rounds before choosing the form, so 59.6 becomes 60 and prints as 1:00 rather than 60 s.
    const long s = std::lround(seconds);
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof(text), "%ld s", s);
    else if (s < 3600)
        std::snprintf(text, sizeof(text), "%ld:%02ld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

}  // namespace

std::string formatProgress(const ProgressState& state) {
    const double share = std::clamp(state.share, 0.0, 1.0);
    // Rounds down, so the bar is full only at a share of 1.0; a share of 0.1 gives 2.4 and fills 2
    // of the 24 cells.
    const int filled = static_cast<int>(share * kBarWidth);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "]";
    char text[96];
    std::snprintf(text, sizeof(text), " %3d%%  %.1f s of audio", static_cast<int>(share * 100.0), state.audioSeconds);
    line += text;
    // Speed and time left mean something only once a little has been measured.
    if (state.elapsedSeconds >= 0.2 && share > 0.0) {
        std::snprintf(text, sizeof(text), "  %.1fx realtime", state.audioSeconds / state.elapsedSeconds);
        line += text;
        line += "  " + formatDuration(state.elapsedSeconds * (1.0 - share) / share) + " left";
    }
    if (state.files > 1) line += "  " + std::to_string(state.filesDone) + "/" + std::to_string(state.files) + " files";
    return line;
}

double ProgressLine::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// started_ calls clock_, which works because the class declares clock_ first. There is at least
// one file entry, so the average in drawLocked has no zero divisor.
ProgressLine::ProgressLine(std::ostream& err, bool draw, int files, Clock clock)
    : err_(err), draw_(draw), clock_(std::move(clock)), started_(clock_()), files_(std::max(files, 1)) {}

void ProgressLine::update(int file, size_t done, size_t total, double sampleRate) {
    if (!draw_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A total of zero frames counts as complete, and the cap holds the share at 1 if done passes
    // total.
    files_[file].share = total > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 1.0;
    files_[file].audioSeconds = static_cast<double>(done) / sampleRate;
    drawLocked(false);
}

void ProgressLine::fileFinished(int file) {
    if (!draw_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    files_[file].share = 1.0;
    files_[file].finished = true;
    drawLocked(false);
}

void ProgressLine::message(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    eraseLocked();
    err_ << line << "\n";
    // Forced, since the bar was just erased and the redraw limit could otherwise leave it missing.
    if (draw_ && lastDraw_ >= 0.0) drawLocked(true);
    err_.flush();
}

void ProgressLine::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    eraseLocked();
    draw_ = false;
    err_.flush();
}

void ProgressLine::drawLocked(bool force) {
    const double now = clock_();
    if (!force && lastDraw_ >= 0.0 && now - lastDraw_ < kRedrawSeconds) return;
    lastDraw_ = now;
    ProgressState state;
    state.files = static_cast<int>(files_.size());
    for (const File& f : files_) {
        // Files weigh the same whatever their length: one half done and one not started give 0.5 /
        // 2 = 0.25.
        state.share += f.share / state.files;
        state.audioSeconds += f.audioSeconds;
        state.filesDone += f.finished ? 1 : 0;
    }
    state.elapsedSeconds = now - started_;
    const std::string line = formatProgress(state);
    // Pad over a longer line drawn before; a terminal without escape sequences still shows it cleanly.
    err_ << "\r" << line << std::string(shownWidth_ > line.size() ? shownWidth_ - line.size() : 0, ' ') << std::flush;
    shownWidth_ = line.size();
}

void ProgressLine::eraseLocked() {
    if (shownWidth_ == 0) return;
    err_ << "\r" << std::string(shownWidth_, ' ') << "\r";
    shownWidth_ = 0;
}

}  // namespace lumeokit::render
