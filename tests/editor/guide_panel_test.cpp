// The user guide as a panel of the editor, on platforms that show it there: opening it from the menu,
// its modal input, closing it, and its text as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/control_model.h"
#include "editor/editor.h"
#include "editor/editor_input.h"
#include "editor/guide_panel.h"
#include "fakes.h"
#include "plugin/help_launcher.h"
#include "recording_canvas.h"
#include "updates/fake_platform.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using testing::FakeModel;
using testing::FakePlatform;
using testing::PlatformLog;
using testing::RecordingCanvas;
using testing::RecordingDevice;
using Calls = std::vector<std::string>;

// Opens the guide through the Help menu of an Editor built on fakes, then checks the state it
// leaves, the input it swallows and the ways it closes. The fixture tests share one path: the Help
// control opens the menu, and a press on its guide row either opens the panel or asks the model,
// depending on the platform's guideOverlay. The last two tests need no editor and check the
// wrapped lines and the drawn text directly.
int parentWindow;
// In editor coordinates, and a menu row only while the menu is open.
constexpr PointF kUserGuideRow{200, 115};
constexpr PointF kMixCentre{104, 383};

class GuidePanelTest : public ::testing::Test {
protected:
    GuidePanelTest() {
        auto fake = std::make_unique<FakePlatform>(log);
        // The editor takes over the platform, so this plain pointer is the test's way to its
        // switches and is good only while the editor lives.
        platform = fake.get();
        platform->guideOverlay = true;
        editor = owned(new Editor(model, nullptr, std::move(fake), &services.platform));
        // The type has to be the one FakePlatform reports, whatever system the test runs on.
        EXPECT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
        platform->keyboardFocus = true;
    }
    ~GuidePanelTest() override { editor->removed(); }

    // ASSERT_TRUE returns from this helper only; the calling test carries on after a failure.
    void openGuide() {
        editor->activateControl(kControlHelp);
        editor->pointerPressed(kUserGuideRow);
        ASSERT_TRUE(ui().guideOpen);
    }
    UiState& ui() { return editor->ui(); }

    FakeModel model;
    PlatformLog log;
    FakePlatform* platform;
    orvex::updates::testing::FakePlatform services;
    // Declared last so that it is released first, while the model, log and services it was given
    // still exist.
    IPtr<Editor> editor;
};

TEST_F(GuidePanelTest, UserGuideOpensThePanelInsteadOfAskingTheModel) {
    openGuide();
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FALSE(ui().menuOpen);
    EXPECT_EQ(ui().focusIndex, kControlCloseGuide);
    EXPECT_EQ(controlCount(ui()), 7);
    EXPECT_EQ(controlName(ui(), kControlCloseGuide), u"Close guide");
    EXPECT_EQ(hitTest(ui(), kGuideCloseRect.x + 5, kGuideCloseRect.y + 5), kControlCloseGuide);
    EXPECT_EQ(hitTest(ui(), kMixCentre.x, kMixCentre.y), kNoControl) << "the knobs lie under the panel";
}

TEST_F(GuidePanelTest, ThePanelIsModalAndClosesBackToHelp) {
    struct Closing {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*close)(Editor&);
    };
    const Closing ways[] = {
        {"Escape", [](Editor& e) { e.handleKey(Key::kEscape, false, false); }},
        {"Enter", [](Editor& e) { e.handleKey(Key::kReturn, false, false); }},
        {"Space", [](Editor& e) { e.handleKey(Key::kSpace, false, false); }},
        {"close button", [](Editor& e) { e.pointerPressed({kGuideCloseRect.x + 12, kGuideCloseRect.y + 12}); }},
        {"press outside the box", [](Editor& e) { e.pointerPressed({kGuideBox.x + 4, kGuideBox.y + kGuideBox.h + 4}); }},
    };
    // One editor serves all passes, so each way must leave a state from which Help opens the guide
    // again.
    for (const Closing& way : ways) {
        SCOPED_TRACE(way.name);
        openGuide();
        model.calls.clear();
        // Keys count as handled even though they do nothing, while the host's wheel call below is
        // answered with kResultFalse.
        EXPECT_TRUE(editor->handleKey(Key::kUp, false, false));
        EXPECT_TRUE(editor->handleKey(Key::kTab, false, true));
        EXPECT_EQ(ui().focusIndex, kControlCloseGuide);
        editor->applyWheel(1, kMixCentre);
        EXPECT_EQ(editor->onWheel(1), kResultFalse);
        editor->pointerPressed({kGuideBox.x + 40, kGuideBox.y + 120});  // on the text
        EXPECT_TRUE(ui().guideOpen);
        EXPECT_TRUE(model.calls.empty()) << "nothing under the panel changes";

        way.close(*editor);
        EXPECT_FALSE(ui().guideOpen);
        EXPECT_EQ(ui().focusIndex, kControlHelp);
    }
}

TEST_F(GuidePanelTest, WindowsKeepsTheModelsOwnGuideWindow) {
    // Flipped after attaching, so the choice has to be made when the row is pressed.
    platform->guideOverlay = false;
    editor->activateControl(kControlHelp);
    editor->pointerPressed(kUserGuideRow);
    EXPECT_FALSE(ui().guideOpen);
    // The whole list is compared, so a stray parameter edit would fail here too.
    EXPECT_EQ(model.calls, (Calls{"help 0"}));
}

TEST(GuideLines, EveryWordInOrderWithinTheWidthAndOneEmptyLineBetweenParagraphs) {
    std::u16string expected;
    // Widens one byte to one char16_t, which matches the guide's lines as long as the text is
    // ASCII.
    for (const char* c = kUserGuideText; *c; ++c) expected += static_cast<char16_t>(*c);
    for (size_t width : {20u, 52u}) {
        std::u16string joined;
        // Starts true so that an empty first line fails the check below.
        bool previousEmpty = true;
        for (const std::u16string& line : guideLines(width)) {
            EXPECT_LE(line.size(), width) << std::string(line.begin(), line.end());
            EXPECT_FALSE(line.empty() && previousEmpty) << "no empty line at the start or twice";
            // Undoes the wrapping: lines of one paragraph join with a space, and an empty line
            // adds one newline before itself and one after. "a b", "c", "", "d" becomes "a b
            // c\n\nd", so a lost word or paragraph break shows up.
            if (!joined.empty()) joined += line.empty() ? u"\n" : (previousEmpty ? u"\n" : u" ");
            joined += line;
            previousEmpty = line.empty();
        }
        EXPECT_EQ(joined, expected);
    }
}

TEST(GuidePanelDrawing, TitleAndEveryLineInsideTheBox) {
    FakeModel model;
    UiState ui;
    ui.guideOpen = true;
    RecordingDevice device;
    RecordingCanvas canvas(device, 0);
    drawGuidePanel(canvas, Scene{ui, model, nullptr, true});
    std::vector<std::u16string> texts;
    for (const auto& c : device.calls) {
        if (c.op != "text") continue;
        texts.push_back(c.text);
        // The entries of at are used as x, y, width and height, so the text's whole rectangle must
        // lie in the box, not just its corner.
        EXPECT_GE(c.at[0], kGuideBox.x);
        EXPECT_LE(c.at[0] + c.at[2], kGuideBox.x + kGuideBox.w);
        EXPECT_GE(c.at[1], kGuideBox.y);
        EXPECT_LE(c.at[1] + c.at[3], kGuideBox.y + kGuideBox.h);
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], u"Lumeo user guide");
    // The guide's closing sentence must be the last text drawn, which shows that the end was not
    // cut off to fit.
    EXPECT_EQ(texts.back(), u"Use the host's Bypass control to bypass the effect.");
}

}  // namespace
}  // namespace lumeokit
