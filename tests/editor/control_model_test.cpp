/*
 * Checks the pure functions that describe the editor's controls for a given UiState: which control
 * lies under a point, how many there are, which are enabled, and what their names and value texts
 * are. No editor or window is involved; a state is built by hand and passed in. The same index can
 * mean different things, because 6 to 8 are menu rows while the menu is open and the entries of
 * the About panel while that is open. Most cases therefore pair a state with an index or a point.
 */
#include "editor/control_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fakes.h"
#include "support/decimal_comma_locale.h"

namespace lumeokit {
namespace {

using testing::FakeModel;

// Sets the status directly, so a menu can be tested in any state of the update check without
// running one.
UiState menuWith(UpdateStatus status) {
    UiState s;
    s.menuOpen = true;
    s.updateStatus = status;
    return s;
}

UiState aboutOpen() {
    UiState s;
    s.aboutOpen = true;
    return s;
}

struct HitCase {
    const char* mode;
    UiState state;
    float x, y;
    ControlIndex expected;
};

TEST(ControlModelTest, HitTestFollowsTheMode) {
    const UiState plain;
    // Areas are rectangles that include their left and top edges and exclude the right ones: Decay
    // spans x from 108 up to but not including 252, so even its corner outside the round knob
    // hits. Menu rows are 31 apart and 29 high; About ends at 223, hence 225 is still panel but no
    // row. Below the panel the main controls answer again: y 230 reaches Decay when idle, while y
    // 288 is still panel once the Download row is there.
    const HitCase cases[] = {
        {"plain: decay centre", plain, 180, 215, kControlDecay},
        {"plain: decay top-left corner is inside", plain, 108, 143, kControlDecay},
        {"plain: decay right edge is outside", plain, 252, 215, kNoControl},
        {"plain: mix", plain, 100, 380, kControlMix},
        {"plain: low cut", plain, 250, 400, kControlLowCut},
        {"plain: undo", plain, 270, 10, kControlUndo},
        {"plain: redo", plain, 300, 20, kControlRedo},
        {"plain: help", plain, 330, 10, kControlHelp},
        {"plain: header left of the buttons", plain, 100, 10, kNoControl},
        {"plain: where the menu would be", plain, 200, 110, kNoControl},
        {"menu idle: first row", menuWith(UpdateStatus::Idle), 200, 110, kControlUserGuide},
        {"menu idle: about row", menuWith(UpdateStatus::Idle), 200, 200, kControlAbout},
        {"menu idle: panel below the last row", menuWith(UpdateStatus::Idle), 200, 225, kNoControl},
        {"menu idle: below the panel reaches the knob", menuWith(UpdateStatus::Idle), 200, 230, kControlDecay},
        {"menu idle: help stays reachable", menuWith(UpdateStatus::Idle), 330, 10, kControlHelp},
        {"menu idle: undo under the header", menuWith(UpdateStatus::Idle), 270, 10, kControlUndo},
        {"menu checking: check row", menuWith(UpdateStatus::Checking), 200, 170, kControlCheckUpdates},
        {"menu up to date: status row", menuWith(UpdateStatus::UpToDate), 200, 240, kNoControl},
        {"menu up to date: no download row", menuWith(UpdateStatus::UpToDate), 200, 270, kControlDecay},
        {"menu failed: status row", menuWith(UpdateStatus::Failed), 200, 240, kNoControl},
        {"menu update available: download", menuWith(UpdateStatus::UpdateAvailable), 200, 270, kControlDownload},
        {"menu update available: panel bottom", menuWith(UpdateStatus::UpdateAvailable), 200, 288, kNoControl},
        {"about: knob under the panel", aboutOpen(), 180, 215, kNoControl},
        {"about: help under the dimming", aboutOpen(), 330, 10, kNoControl},
        {"about: close", aboutOpen(), 300, 180, kControlCloseAbout},
        {"about: website", aboutOpen(), 100, 310, kControlWebsite},
        {"about: plugin page", aboutOpen(), 250, 310, kControlPluginPage},
        {"about: between the links", aboutOpen(), 186, 310, kNoControl},
    };
    for (const auto& c : cases) EXPECT_EQ(hitTest(c.state, c.x, c.y), c.expected) << c.mode;
}

TEST(ControlModelTest, ControlCountAndMenuHeightFollowTheMode) {
    // The six main controls keep indices 0 to 5. About adds three, 6 to 8; the menu adds four
    // rows, 6 to 9, then the status row 10 once a check has ended, and Download 11 when an update
    // is available.
    EXPECT_EQ(controlCount(UiState{}), 6);
    EXPECT_EQ(controlCount(aboutOpen()), 9);
    EXPECT_EQ(controlCount(menuWith(UpdateStatus::Idle)), 10);
    EXPECT_EQ(controlCount(menuWith(UpdateStatus::Checking)), 10);
    EXPECT_EQ(controlCount(menuWith(UpdateStatus::UpToDate)), 11);
    EXPECT_EQ(controlCount(menuWith(UpdateStatus::Failed)), 11);
    EXPECT_EQ(controlCount(menuWith(UpdateStatus::UpdateAvailable)), 12);
    // Each further row adds 31: 191 + 31 = 222 with the status row, and 222 + 31 = 253 with
    // Download.
    EXPECT_EQ(menuPanelHeight(UpdateStatus::Idle), 191);
    EXPECT_EQ(menuPanelHeight(UpdateStatus::Failed), 222);
    EXPECT_EQ(menuPanelHeight(UpdateStatus::UpdateAvailable), 253);
    EXPECT_EQ(menuRowRect(kControlDownload), (RectF{135, 256, 211, 29}));
}

TEST(ControlModelTest, EnabledControlsFollowHistoryStatusAndMode) {
    FakeModel model;
    const UiState plain;
    EXPECT_TRUE(isEnabled(plain, model, kControlDecay));
    EXPECT_FALSE(isEnabled(plain, model, kControlUndo));
    EXPECT_FALSE(isEnabled(plain, model, kControlRedo));
    EXPECT_TRUE(isEnabled(plain, model, kControlHelp));
    EXPECT_FALSE(isEnabled(plain, model, kControlUserGuide)) << "menu rows do not exist while it is closed";
    EXPECT_FALSE(isEnabled(plain, model, kNoControl));
    // The history buttons keep their indices when there is nothing to undo or redo; the model
    // alone decides whether they are enabled.
    model.undoable = model.redoable = true;
    EXPECT_TRUE(isEnabled(plain, model, kControlUndo));
    EXPECT_TRUE(isEnabled(plain, model, kControlRedo));

    EXPECT_TRUE(isEnabled(menuWith(UpdateStatus::Idle), model, kControlCheckUpdates));
    // While a check runs its row still exists and is still hit, but it is disabled, so a second
    // check cannot be started from it.
    EXPECT_FALSE(isEnabled(menuWith(UpdateStatus::Checking), model, kControlCheckUpdates));
    EXPECT_FALSE(isEnabled(menuWith(UpdateStatus::UpToDate), model, kControlUpdateStatus));
    EXPECT_FALSE(isEnabled(menuWith(UpdateStatus::UpToDate), model, kControlDownload));
    EXPECT_TRUE(isEnabled(menuWith(UpdateStatus::UpdateAvailable), model, kControlDownload));

    // Covers every index any mode uses: with About open the main controls and rows 9 to 11 are
    // disabled, and just 6, 7 and 8 remain.
    for (ControlIndex i = 0; i < 12; ++i)
        EXPECT_EQ(isEnabled(aboutOpen(), model, i), i >= 6 && i <= 8) << "index " << i;
}

TEST(ControlModelTest, NamesFollowTheMode) {
    const UiState plain;
    EXPECT_EQ(controlName(plain, kControlLowCut), u"Low Cut");
    EXPECT_EQ(controlName(plain, kControlHelp), u"Help");
    EXPECT_EQ(controlName(plain, kControlUpdateStatus), u"You're up to date.");
    // An index that has no control in the current mode gets the name of the whole group. The same
    // happens to Download without an update, and to index 9 under About, whose entries end at 8.
    EXPECT_EQ(controlName(plain, kControlUserGuide), u"Lumeo controls");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::Idle), kControlReportIssue), u"Report an issue");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::Idle), kControlCheckUpdates), u"Check for updates");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::Checking), kControlCheckUpdates), u"Checking...");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::UpToDate), kControlDownload), u"Lumeo controls");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::UpdateAvailable), kControlDownload), u"Download");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::Failed), kControlUpdateStatus), u"Could not check for updates.");
    EXPECT_EQ(controlName(menuWith(UpdateStatus::UpdateAvailable), kControlUpdateStatus),
              u"A new version is available.");
    // The main controls keep their names under the About panel although they are disabled there.
    EXPECT_EQ(controlName(aboutOpen(), kControlDecay), u"Decay");
    EXPECT_EQ(controlName(aboutOpen(), kControlCloseAbout), u"Close About");
    EXPECT_EQ(controlName(aboutOpen(), kControlWebsite), u"Orvex website");
    EXPECT_EQ(controlName(aboutOpen(), kControlPluginPage), u"Lumeo plugin page");
    EXPECT_EQ(controlName(aboutOpen(), kControlAbout), u"Lumeo controls");
}

TEST(ControlModelTest, ValueTextsShowTheKnobUnits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Decay and Low Cut run geometrically between their ends, so the middle is the root of their
    // product: sqrt(0.5 x 12) = 2.449 shows as 2.4 s and sqrt(20 x 1000) = 141.4 as 141 Hz. Finite
    // values are clamped to 0..1, so 1.7 reads as 12.0 s. Values that are not finite count as 0,
    // which is why infinity gives 0% and not 100%. Negative zero must not show a minus sign, and a
    // button has no value text.
    const struct {
        ControlIndex index;
        double value;
        const char16_t* text;
    } cases[] = {
        {kControlDecay, 0.0, u"0.5 s"},        {kControlDecay, 0.5, u"2.4 s"},
        {kControlDecay, kKnobDefaults[0], u"3.0 s"}, {kControlDecay, 1.0, u"12.0 s"},
        {kControlDecay, nan, u"0.5 s"},        {kControlDecay, 1.7, u"12.0 s"},
        {kControlMix, 0.5, u"50%"},            {kControlMix, 1.0, u"100%"},
        {kControlMix, -3.0, u"0%"},            {kControlMix, inf, u"0%"},
        {kControlMix, -0.0, u"0%"},
        {kControlLowCut, 0.0, u"20 Hz"},       {kControlLowCut, 0.5, u"141 Hz"},
        {kControlLowCut, 1.0, u"1000 Hz"},     {kControlUndo, 0.5, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controlValueText(c.index, c.value), c.text) << "index " << c.index << " value " << c.value;
}

// The fixture puts a locale with a decimal comma in force, under which locale-dependent formatting
// would write 3,0 s.
struct ValueTextsUnderDecimalComma : lumeokit::host::DecimalCommaLocale {};

TEST_F(ValueTextsUnderDecimalComma, KeepThePoint) {
    EXPECT_EQ(controlValueText(kControlDecay, kKnobDefaults[0]), u"3.0 s");
    EXPECT_EQ(controlValueText(kControlDecay, 0.5), u"2.4 s");
}

}  // namespace
}  // namespace lumeokit
