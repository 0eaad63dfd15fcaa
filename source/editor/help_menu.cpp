/*
 * Paints the open help menu from the scene: shadow, panel, title and version, then one row for
 * each control index from the user guide up to the current control count. These indices are the
 * ones the hover and focus state use, so they are compared directly. The update status decides the
 * panel's height, the look of the status row and whether the check row is enabled. Drawing changes
 * none of that state.
 */
#include "help_menu.h"

#include "control_model.h"
#include "overlay_text.h"

namespace lumeokit {

namespace {

constexpr Argb kTransparent = 0x00000000;
constexpr Argb kShadow = 0x96000000;
constexpr Argb kPanelFill = 0xFF24292A;
constexpr Argb kPanelOutline = 0xFF596160;
constexpr Argb kTitleColour = 0xFFF4EBD6;
constexpr Argb kDimText = 0xFFC6D4CA;
constexpr Argb kSeparator = 0xFF525B5C;
constexpr Argb kRowHighlight = 0xFF344041;

struct StatusBox {
    Argb fill, outline, text;
};
constexpr StatusBox kAvailableBox{0xFF393022, 0xFF6F5732, 0xFFFFCB7B};
constexpr StatusBox kUpToDateBox{0xFF1D3627, 0xFF346140, 0xFF97F188};

// Insets the text by 8 units on both sides, so a row 200 wide leaves 184 for its label, while the
// highlight and the status box keep the full width.
RectF labelRect(const RectF& row) { return {row.x + 8, row.y, row.w - 16, row.h}; }

// A failure is plain dim text under a separator, without a box. Of the other statuses only
// UpdateAvailable gets the amber box; whatever else arrives here takes the green one.
void drawStatusRow(Canvas& canvas, UpdateStatus status, const RectF& row) {
    const std::u16string text = statusText(status);
    if (status == UpdateStatus::Failed) {
        canvas.drawLine({140, row.y}, {341, row.y}, {kSeparator, 1});
        canvas.drawText(text, labelRect(row), 12.5f, kDimText, false, TextAlign::kNear);
        return;
    }
    const StatusBox& box = status == UpdateStatus::UpdateAvailable ? kAvailableBox : kUpToDateBox;
    canvas.drawRoundedBox(row, box.fill, box.outline, 4);
    canvas.drawText(text, labelRect(row), 14, box.text, true, TextAlign::kNear);
}

}  // namespace

void drawHelpMenu(Canvas& canvas, const Scene& scene) {
    const UiState& ui = scene.ui;
    const float height = menuPanelHeight(ui.updateStatus);
    canvas.drawRoundedBox({kMenuPanelOrigin.x + 2, kMenuPanelOrigin.y + 3, kMenuPanelWidth, height}, kShadow,
                          kTransparent, 6);
    canvas.drawRoundedBox({kMenuPanelOrigin.x, kMenuPanelOrigin.y, kMenuPanelWidth, height}, kPanelFill,
                          kPanelOutline, 6);
    canvas.drawText(u"Lumeo", {143, 47, 195, 24}, 14, kTitleColour, true, TextAlign::kNear);
    canvas.drawText(versionLine("VST3"), {143, 72, 195, 19}, 11.7f, kDimText, false, TextAlign::kNear);
    canvas.drawLine({140, 97}, {341, 97}, {kSeparator, 1});

    for (ControlIndex i = kControlUserGuide; i < controlCount(ui); ++i) {
        const RectF row = menuRowRect(i);
        if (i == kControlUpdateStatus) {
            drawStatusRow(canvas, ui.updateStatus, row);
            continue;
        }
        // While a check is running its row is dimmed and gets no highlight, even when hovered or
        // focused.
        const bool enabled = !(i == kControlCheckUpdates && ui.updateStatus == UpdateStatus::Checking);
        if (enabled && (i == ui.hoverIndex || i == ui.focusIndex))
            canvas.drawRoundedBox(row, kRowHighlight, kTransparent, 3);
        // The drawn label promises a page; the accessible name stays without the dots.
        const std::u16string label = i == kControlReportIssue ? u"Report an issue..." : controlName(ui, i);
        canvas.drawText(label, labelRect(row), 12.5f, enabled ? kTitleColour : kDimText, i == kControlDownload,
                        TextAlign::kNear);
    }
}

}  // namespace lumeokit
