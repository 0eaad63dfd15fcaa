/*
 * Works out from a UiState which controls exist, where they lie, whether they can be used and what
 * they are called. Indices from 6 up are shared by menu rows, About buttons and the guide's close
 * button, so the open flags decide what such an index means. About is tested before the guide and
 * the guide before the menu; the functions must keep that order to agree. About and the guide
 * block everything beneath them, while an open menu leaves the main controls around it reachable.
 */
#include "control_model.h"

#include <cmath>

#include "plugin/number_text.h"

namespace lumeokit {

namespace {

constexpr int kMenuFirstRow = kControlUserGuide;

// Rows shown in the open menu: up to About, then the status row, then Download.
int menuControlCount(UpdateStatus status) {
    // Counts include the six main controls: 10 ends at About (index 9), 11 adds the status row, 12
    // adds Download.
    switch (status) {
        case UpdateStatus::UpToDate:
        case UpdateStatus::Failed: return 11;
        case UpdateStatus::UpdateAvailable: return 12;
        default: return 10;
    }
}

}  // namespace

RectF menuRowRect(ControlIndex index) {
    // Rows are 29 high at a pitch of 31, leaving gaps of 2; About (index 9) starts at 101 + 31 * 3
    // = 194.
    return {135, 101 + 31 * static_cast<float>(index - kMenuFirstRow), 211, 29};
}

float menuPanelHeight(UpdateStatus status) {
    // Gives 191, 222 or 253: one pitch for each row beyond About, which keeps 5 units below the
    // last row.
    return 191 + 31 * static_cast<float>(menuControlCount(status) - 10);
}

int controlCount(const UiState& state) {
    if (state.aboutOpen) return 9;
    if (state.guideOpen) return 7;
    if (!state.menuOpen) return kMainControlCount;
    return menuControlCount(state.updateStatus);
}

bool isEnabled(const UiState& state, EditorModel& model, ControlIndex index) {
    // The main controls still count while a panel is open, but none of them is enabled.
    if (state.aboutOpen) return index >= kControlCloseAbout && index <= kControlPluginPage;
    if (state.guideOpen) return index == kControlCloseGuide;
    if (index < 0 || index >= controlCount(state) || index == kControlUpdateStatus) return false;
    if (index == kControlUndo) return model.canUndo();
    if (index == kControlRedo) return model.canRedo();
    if (index == kControlCheckUpdates) return state.updateStatus != UpdateStatus::Checking;
    return true;
}

ControlIndex hitTest(const UiState& state, float x, float y) {
    if (state.aboutOpen) {
        for (ControlIndex i = 0; i < 3; ++i)
            if (kAboutControlRects[i].contains(x, y)) return kControlCloseAbout + i;
        return kNoControl;
    }
    if (state.guideOpen) return kGuideCloseRect.contains(x, y) ? kControlCloseGuide : kNoControl;
    if (state.menuOpen) {
        for (ControlIndex i = kMenuFirstRow; i < controlCount(state); ++i)
            if (menuRowRect(i).contains(x, y)) return i == kControlUpdateStatus ? kNoControl : i;
        // Gaps and margins of the panel stop the point for the same reason.
        const RectF panel{kMenuPanelOrigin.x, kMenuPanelOrigin.y, kMenuPanelWidth, menuPanelHeight(state.updateStatus)};
        if (panel.contains(x, y)) return kNoControl;
    }
    for (ControlIndex i = 0; i < kMainControlCount; ++i)
        if (kMainControlRects[i].contains(x, y)) return i;
    return kNoControl;
}

std::u16string statusText(UpdateStatus status) {
    // Idle and Checking get the last text too, but the menu counts no status row for them.
    switch (status) {
        case UpdateStatus::Failed: return u"Could not check for updates.";
        case UpdateStatus::UpdateAvailable: return u"A new version is available.";
        default: return u"You're up to date.";
    }
}

std::u16string controlName(const UiState& state, ControlIndex index) {
    static constexpr const char16_t* kButtonNames[kMainControlCount - kKnobCount] = {u"Undo", u"Redo", u"Help"};
    static constexpr const char16_t* kMenuNames[4] = {u"User guide", u"Report an issue", u"Check for updates",
                                                      u"About"};
    static constexpr const char16_t* kAboutNames[3] = {u"Close About", u"Orvex website", u"Lumeo plugin page"};

    if (index >= 0 && index < kKnobCount) return kParameters[kControlToParam[index]].name;
    if (index >= kKnobCount && index < kMainControlCount) return kButtonNames[index - kKnobCount];
    if (index == kControlUpdateStatus) return statusText(state.updateStatus);
    if (state.aboutOpen) {
        if (index >= kControlCloseAbout && index <= kControlPluginPage) return kAboutNames[index - kControlCloseAbout];
        return kWindowTitle;
    }
    if (state.guideOpen) return index == kControlCloseGuide ? u"Close guide" : kWindowTitle;
    // Tested after the panels, because index 8 is the plugin page button while About is open.
    if (index == kControlCheckUpdates && state.updateStatus == UpdateStatus::Checking) return u"Checking...";
    if (state.menuOpen) {
        if (index >= kMenuFirstRow && index <= kControlAbout) return kMenuNames[index - kMenuFirstRow];
        if (index == kControlDownload && state.updateStatus == UpdateStatus::UpdateAvailable) return u"Download";
    }
    return kWindowTitle;
}

double safeNormalized(double v) { return std::isfinite(v) ? clampUnit(v) : 0.0; }

std::u16string controlValueText(ControlIndex index, double normalized) {
    if (index < 0 || index >= kKnobCount) return {};
    const ParameterRow& p = kParameters[kControlToParam[index]];
    const std::u16string_view unit = p.unit;
    // The percent sign goes straight after the number, other units after a space.
    return fixedText(plainOf(p, safeNormalized(normalized)), p.knobDecimals) + (unit == u"%" ? u"" : u" ") +
           p.unit;
}

}  // namespace lumeokit
