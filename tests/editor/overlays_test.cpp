// The help menu and the About panel as drawn: geometry, colours, texts and highlights per state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/about_panel.h"
#include "editor/control_model.h"
#include "editor/help_menu.h"
#include "fakes.h"
#include "recording_canvas.h"

namespace lumeokit {
namespace {

using testing::DrawCall;
using testing::FakeModel;
using testing::RecordingCanvas;
using testing::RecordingDevice;
using Floats = std::vector<float>;
using Colours = std::vector<Argb>;

// Tests set the state in ui, draw one overlay into the recording device and compare the recorded
// calls. The numbers are in the editor's unscaled 360 by 510 units.
class OverlayTest : public ::testing::Test {
protected:
    std::vector<DrawCall> drawMenu() {
        ui.menuOpen = true;
        return draw([&](Canvas& c, const Scene& s) { drawHelpMenu(c, s); });
    }
    std::vector<DrawCall> drawAbout() {
        ui.aboutOpen = true;
        return draw([&](Canvas& c, const Scene& s) { drawAboutPanel(c, s); });
    }
    template <typename F>
    std::vector<DrawCall> draw(F f) {
        // A test may draw several times; clearing keeps the calls of an earlier drawing out of the
        // result.
        device.calls.clear();
        RecordingCanvas canvas(device, 0);
        f(canvas, Scene{ui, model, nullptr, true});
        // Returns a copy, so a later drawing does not change a result that a test still holds.
        return device.calls;
    }
    // Finds the first text call with exactly this text, or null if it was not drawn. The pointer
    // leads into the vector passed in, so callers must keep that vector in a variable while they
    // use it.
    static const DrawCall* textCall(const std::vector<DrawCall>& calls, std::u16string_view text) {
        for (const auto& c : calls)
            if (c.op == "text" && c.text == text) return &c;
        return nullptr;
    }
    // Keeps the drawing order, which the tests rely on when they address boxes and lines by index.
    // The calls are copied, so a temporary vector may be passed in.
    static std::vector<DrawCall> ofKind(const std::vector<DrawCall>& calls, const std::string& op) {
        std::vector<DrawCall> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }

    FakeModel model;
    UiState ui;
    RecordingDevice device;
};

TEST_F(OverlayTest, IdleMenuShowsPanelTitleVersionAndFourRows) {
    ui.focusIndex = kControlUserGuide;
    const auto calls = drawMenu();
    const auto boxes = ofKind(calls, "roundedBox");
    ASSERT_GE(boxes.size(), 3u);
    // Boxes record x, y, width, height and corner radius, with a fill and an outline colour. The
    // first is the shadow: the panel's size, shifted by 2 and 3, in half-transparent black with a
    // fully transparent outline. It must come before the panel, which covers most of it.
    EXPECT_EQ(boxes[0].at, (Floats{132, 40, 222, 191, 6}));
    EXPECT_EQ(boxes[0].colours, (Colours{0x96000000, 0x00000000}));
    EXPECT_EQ(boxes[1].at, (Floats{130, 37, 222, 191, 6}));
    EXPECT_EQ(boxes[1].colours, (Colours{0xFF24292A, 0xFF596160}));
    // The focused row is highlighted although no focus cues were switched on; the About panel
    // differs in this.
    EXPECT_EQ(boxes[2].at, (Floats{135, 101, 211, 29, 3})) << "the focused row";
    EXPECT_EQ(boxes[2].colours, (Colours{0xFF344041, 0x00000000}));
    EXPECT_EQ(boxes.size(), 3u);

    const DrawCall* title = textCall(calls, u"Lumeo");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->at, (Floats{143, 47, 195, 24, 14, 0}));
    EXPECT_TRUE(title->flag);
    const DrawCall* version = textCall(calls, u"2.0.0  \u00B7  VST3");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->at, (Floats{143, 72, 195, 19, 11.7f, 0}));
    EXPECT_EQ(version->colours, (Colours{0xFFC6D4CA}));
    EXPECT_FALSE(version->flag);
    // The separator lies between the version text, which ends at 91, and the first row at 101.
    EXPECT_EQ(ofKind(calls, "line")[0].at, (Floats{140, 97, 341, 97, 1}));

    const std::u16string rows[] = {u"User guide", u"Report an issue...", u"Check for updates", u"About"};
    for (int i = 0; i < 4; ++i) {
        const DrawCall* row = textCall(calls, rows[i]);
        ASSERT_NE(row, nullptr) << i;
        // Rows are 29 high and start 31 apart, at 101, 132, 163 and 194.
        EXPECT_EQ(row->at, (Floats{143, 101 + 31.0f * i, 195, 29, 12.5f, 0}));
        EXPECT_EQ(row->colours, (Colours{0xFFF4EBD6}));
        EXPECT_FALSE(row->flag);
    }
    // Title, version and four rows.
    EXPECT_EQ(ofKind(calls, "text").size(), 6u) << "no status row, no Download";
}

TEST_F(OverlayTest, StatusRowsFollowTheResult) {
    // Expected panel height and status row for each result. The panel is 191 high without a result
    // and grows by 31 per added row: 222 with the status row, 253 when Download follows it.
    const struct {
        UpdateStatus status;
        float height;
        const char16_t* text;
        Colours box;  // empty: a separator instead
        Argb textColour;
        bool bold;
    } cases[] = {
        {UpdateStatus::UpdateAvailable, 253, u"A new version is available.", {0xFF393022, 0xFF6F5732}, 0xFFFFCB7B, true},
        {UpdateStatus::UpToDate, 222, u"You're up to date.", {0xFF1D3627, 0xFF346140}, 0xFF97F188, true},
        {UpdateStatus::Failed, 222, u"Could not check for updates.", {}, 0xFFC6D4CA, false},
    };
    for (const auto& c : cases) {
        ui.updateStatus = c.status;
        // Help is no row of the menu, so nothing is highlighted and a third box can only be the
        // one behind the status.
        ui.focusIndex = kControlHelp;
        const auto calls = drawMenu();
        const auto boxes = ofKind(calls, "roundedBox");
        EXPECT_EQ(boxes[1].at[3], c.height);
        const DrawCall* status = textCall(calls, c.text);
        ASSERT_NE(status, nullptr);
        // 225 continues the row grid: 101 plus four times 31.
        EXPECT_EQ(status->at, (Floats{143, 225, 195, 29, c.bold ? 14.0f : 12.5f, 0}));
        EXPECT_EQ(status->colours, (Colours{c.textColour}));
        EXPECT_EQ(status->flag, c.bold);
        // A failure gets no coloured box, which leaves shadow and panel, and a separator along the
        // top of its row instead.
        if (c.box.empty()) {
            EXPECT_EQ(boxes.size(), 2u);
            EXPECT_EQ(ofKind(calls, "line").back().at, (Floats{140, 225, 341, 225, 1}));
        } else {
            ASSERT_EQ(boxes.size(), 3u);
            EXPECT_EQ(boxes[2].at, (Floats{135, 225, 211, 29, 4}));
            EXPECT_EQ(boxes[2].colours, c.box);
        }
        const DrawCall* download = textCall(calls, u"Download");
        // Download has to be missing for the other two results, so both directions are checked.
        EXPECT_EQ(download != nullptr, c.status == UpdateStatus::UpdateAvailable);
        if (download) {
            EXPECT_TRUE(download->flag) << "Download is bold";
            // One row below the status: 225 plus 31.
            EXPECT_EQ(download->at[1], 256);
        }
    }
}

TEST_F(OverlayTest, ACheckingRowIsGreyAndNeverHighlighted) {
    ui.updateStatus = UpdateStatus::Checking;
    // Hover and focus both point at the row, so either one alone would show if it still caused a
    // highlight. Just shadow and panel may remain.
    ui.hoverIndex = kControlCheckUpdates;
    ui.focusIndex = kControlCheckUpdates;
    const auto calls = drawMenu();
    EXPECT_EQ(ofKind(calls, "roundedBox").size(), 2u);
    const DrawCall* row = textCall(calls, u"Checking...");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->colours, (Colours{0xFFC6D4CA}));
    // The label is replaced, not drawn in addition.
    EXPECT_EQ(textCall(calls, u"Check for updates"), nullptr);
    ui.hoverIndex = kControlAbout;
    // The focus is still on the checking row, so this highlight comes from the hover. About is the
    // fourth row: 101 plus three times 31 is 194.
    EXPECT_EQ(ofKind(drawMenu(), "roundedBox").back().at, (Floats{135, 194, 211, 29, 3})) << "hover highlights too";
}

TEST_F(OverlayTest, AboutPanelDimsTheEditorAndShowsItsTextsAndLinks) {
    ui.focusIndex = kControlCloseAbout;
    const auto calls = drawAbout();
    ASSERT_FALSE(calls.empty());
    // The dimming has to be the first call, because drawn later it would darken the panel as well.
    EXPECT_EQ(calls[0].op, "fillRect");
    EXPECT_EQ(calls[0].at, (Floats{0, 0, 360, 510}));
    EXPECT_EQ(calls[0].colours, (Colours{0x75000000}));
    const auto boxes = ofKind(calls, "roundedBox");
    ASSERT_EQ(boxes.size(), 3u) << "box and two links; the close button is not highlighted without cues";
    EXPECT_EQ(boxes[0].at, (Floats{22, 162, 316, 186, 8}));
    EXPECT_EQ(boxes[0].colours, (Colours{0xEA1A2123, 0xFF5D6E6F}));
    EXPECT_EQ(boxes[1].at, (Floats{39, 296, 143, 32, 4}));
    EXPECT_EQ(boxes[1].colours, (Colours{0xFF27363A, 0xFF415C60}));
    EXPECT_EQ(boxes[2].at, (Floats{191, 296, 129, 32, 4}));

    // The version text names the platform chosen at compile time, so the table switches with it.
    // The two link texts use the rectangles of their boxes.
    const struct {
        const char16_t* text;
        Floats at;
        Argb colour;
        bool bold;
    } texts[] = {
        {u"About Orvex Lumeo", {39, 176, 253, 29, 20, 0}, 0xFFF4EBD6, true},
#if defined(_WIN32)
        {u"2.0.0  \u00B7  Windows VST3", {39, 208, 280, 20, 12, 0}, 0xFFC6D4CA, false},
#else
        {u"2.0.0  \u00B7  Linux VST3", {39, 208, 280, 20, 12, 0}, 0xFFC6D4CA, false},
#endif
        {u"Independent reverb implementation", {39, 231, 280, 22, 14, 0}, 0xFFF4EBD6, false},
        {u"Orvex website", {39, 296, 143, 32, 12.5f, 1}, 0xFFA9EBEF, true},
        {u"Lumeo plugin page", {191, 296, 129, 32, 12.5f, 1}, 0xFFA9EBEF, true},
    };
    for (const auto& t : texts) {
        const DrawCall* c = textCall(calls, t.text);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->at, t.at);
        EXPECT_EQ(c->colours, (Colours{t.colour}));
        EXPECT_EQ(c->flag, t.bold);
    }
    const auto lines = ofKind(calls, "line");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].at, (Floats{40, 282, 320, 282, 1}));
    // The two diagonals cross at 311.5, 187.5, the middle of the close button's 25 by 25 square at
    // 299, 175.
    EXPECT_EQ(lines[1].at, (Floats{307, 183, 316, 192, 1.4f})) << "the close cross";
    EXPECT_EQ(lines[2].at, (Floats{316, 183, 307, 192, 1.4f}));
}

TEST_F(OverlayTest, AboutHighlightsFollowHoverOrFocusWithCues) {
    // The same focus is drawn twice, first with cues and then without, while the hover moves to
    // the close button.
    ui.focusIndex = kControlWebsite;
    ui.focusCuesVisible = true;
    auto boxes = ofKind(drawAbout(), "roundedBox");
    ASSERT_EQ(boxes.size(), 3u);
    // Highlighting a link changes its outline colour and adds no box, so the count stays at three.
    EXPECT_EQ(boxes[1].colours[1], 0xFF85DAE0u) << "focused link with cues";

    ui.focusCuesVisible = false;
    ui.hoverIndex = kControlCloseAbout;
    boxes = ofKind(drawAbout(), "roundedBox");
    ASSERT_EQ(boxes.size(), 4u);
    // The close button's highlight is drawn between the panel and the links, which moves the
    // website link from index 1 to 2.
    EXPECT_EQ(boxes[1].at, (Floats{299, 175, 25, 25, 4}));
    EXPECT_EQ(boxes[1].colours, (Colours{0xFF27363A, 0xFF85DAE0}));
    EXPECT_EQ(boxes[2].colours[1], 0xFF415C60u) << "focus without cues does not highlight";
}

TEST_F(OverlayTest, ThePainterDrawsTheOpenOverlayLast) {
    // Paints a whole frame with the given overlay open. Device and painter are new for each call,
    // so no layer or call carries over from the frame before, and the calls are returned by value
    // because the device ends with the lambda.
    auto last = [&](bool menu, bool about) {
        ui.menuOpen = menu;
        ui.aboutOpen = about;
        RecordingDevice fresh;
        Painter painter;
        painter.paint(fresh, 360, 510, Scene{ui, model, nullptr, true});
        return fresh.on(0);  // the frame: the first layer made
    };
    auto frame = last(true, false);
    EXPECT_EQ(frame.back().text, u"About") << "the menu's last row ends the frame";
    frame = last(false, true);
    // The link colour identifies the call here; the dimming, box and cross of the panel have
    // others.
    EXPECT_EQ(frame.back().colours, (Colours{0xFFA9EBEF})) << "the About panel's last link ends the frame";
    frame = last(false, false);
    // Without an overlay the frame ends with the Help button, so in the two cases above the
    // overlay was painted over it.
    EXPECT_EQ(frame.back().op, "text") << "the help glyph ends a frame without overlay";
    EXPECT_EQ(frame.back().text, u"?");
}

}  // namespace
}  // namespace lumeokit
