/*
 * Wraps the guide text into lines and paints them in a box over the dimmed editor. The lines are
 * rebuilt from the constant text on each draw and no state is kept; the scene is read only for the
 * close button's highlight. The paint order matters: dimming first, then the box, then its
 * contents, since later calls cover earlier ones.
 */
#include "guide_panel.h"

#include "control_model.h"
#include "overlay_close_button.h"
#include "overlay_text.h"
#include "plugin/help_launcher.h"

namespace lumeokit {

namespace {

constexpr Argb kDimming = 0x75000000;
constexpr Argb kBoxFill = 0xF21A2123;
constexpr Argb kBoxOutline = 0xFF5D6E6F;
constexpr Argb kTitleColour = 0xFFF4EBD6;
constexpr Argb kBodyText = 0xFFC6D4CA;
constexpr Argb kSeparator = 0xFF4C5B5E;

// Chosen so that the widest line of the text fits the box at the body size with either font.
constexpr size_t kLineChars = 52;
constexpr float kBodySize = 12;
constexpr float kLineHeight = 16;
constexpr float kParagraphGap = 7;
constexpr float kTextLeft = 30;
constexpr float kTextTop = 100;

// Fills lines greedily and counts the joining space: with maxChars 10, "hello" and "word" share a
// line (5 + 1 + 4), while "hello" and "words" are split. A word longer than maxChars is not cut
// but gets a line of its own.
void appendParagraph(std::vector<std::u16string>& lines, std::u16string_view paragraph, size_t maxChars) {
    std::u16string line;
    size_t start = 0;
    while (start < paragraph.size()) {
        size_t end = paragraph.find(u' ', start);
        if (end == std::u16string_view::npos) end = paragraph.size();
        const std::u16string_view word = paragraph.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > maxChars) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += u' ';
        line += word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::u16string> guideLines(size_t maxChars) {
    const std::u16string text = fromAscii(kUserGuideText);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u"\n\n", start);
        if (end == std::u16string::npos) end = text.size();
        // Added only once a line exists, so the result never begins with an empty line.
        if (!lines.empty()) lines.emplace_back();
        appendParagraph(lines, std::u16string_view(text).substr(start, end - start), maxChars);
        // Steps over the two newlines; after the last paragraph this lands beyond the text's size
        // and ends the loop.
        start = end + 2;
    }
    return lines;
}

void drawGuidePanel(Canvas& canvas, const Scene& scene) {
    const UiState& ui = scene.ui;
    canvas.fillRect({0, 0, kDesignWidth, kDesignHeight}, kDimming);
    canvas.drawRoundedBox(kGuideBox, kBoxFill, kBoxOutline, 8);
    canvas.drawText(fromAscii(kUserGuideTitle), {kTextLeft - 1, kGuideBox.y + 12, 270, 29}, 20, kTitleColour, true,
                    TextAlign::kNear);
    canvas.drawLine({kTextLeft, kGuideBox.y + 48}, {kGuideBox.x + kGuideBox.w - 16, kGuideBox.y + 48},
                    {kSeparator, 1});
    drawOverlayCloseButton(canvas, kGuideCloseRect, overlayControlHighlighted(ui, kControlCloseGuide));

    float y = kTextTop;
    for (const std::u16string& line : guideLines(kLineChars)) {
        // An empty line advances by the gap alone: after a line at 100 the next paragraph starts
        // at 123.
        if (line.empty()) {
            y += kParagraphGap;
            continue;
        }
        canvas.drawText(line, {kTextLeft - 3, y, kGuideBox.w - 28, kLineHeight}, kBodySize, kBodyText, false,
                        TextAlign::kNear);
        y += kLineHeight;
    }
}

}  // namespace lumeokit
