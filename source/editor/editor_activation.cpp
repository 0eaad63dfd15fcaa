// What activating a control does: the history buttons, the help menu with its update check, the
// About panel with its links and the guide panel.
#include <string>

#include "editor.h"
#include "module/product.h"

namespace lumeokit {

void Editor::closeMenu() {
    cancelUpdateCheck();
    ui_.focusIndex = kControlHelp;
    ui_.menuOpen = false;
}

void Editor::closeAbout() {
    if (!ui_.aboutOpen) return;
    ui_.aboutOpen = false;
    ui_.focusIndex = kControlHelp;
    ui_.hoverIndex = kNoControl;
    platform_->repaint();
    platform_->notify(WinEvent::kReorder, 0);
}

void Editor::openGuide() {
    ui_.focusIndex = kControlCloseGuide;
    ui_.guideOpen = true;
    ui_.hoverIndex = kNoControl;
    platform_->takeFocus();
    platform_->notify(WinEvent::kFocus, kControlCloseGuide + 1);
    platform_->repaint();
    platform_->notify(WinEvent::kReorder, 0);
}

void Editor::closeGuide() {
    if (!ui_.guideOpen) return;
    ui_.guideOpen = false;
    ui_.focusIndex = kControlHelp;
    ui_.hoverIndex = kNoControl;
    platform_->repaint();
    platform_->notify(WinEvent::kReorder, 0);
}

// The menu rows that leave the menu before they act, so that a modal box or the browser finds it shut.
void Editor::leaveMenu(ControlIndex newFocus) {
    cancelUpdateCheck();
    ui_.focusIndex = newFocus;
    ui_.menuOpen = false;
    platform_->repaint();
}

void Editor::activateInAbout(ControlIndex index) {
    switch (index) {
        case kControlCloseAbout: closeAbout(); break;
        case kControlWebsite: platform_->openAddress((std::string(product::kWebSite) + "/").c_str()); break;
        case kControlPluginPage: platform_->openAddress(product::kProductPageUrl); break;
        default: break;
    }
}

void Editor::activateControl(ControlIndex index) {
    if (ui_.aboutOpen) {
        activateInAbout(index);
        return;
    }
    if (ui_.guideOpen) {
        if (index == kControlCloseGuide) closeGuide();
        return;
    }
    if (index < 0 || !isEnabled(ui_, model_, index)) return;
    switch (index) {
        case kControlUndo:
            endDrag();
            model_.undo();
            platform_->repaint();
            break;
        case kControlRedo:
            endDrag();
            model_.redo();
            platform_->repaint();
            break;
        case kControlHelp:
            if (ui_.menuOpen) {
                closeMenu();
            } else {
                ui_.menuOpen = true;
                ui_.focusIndex = kControlUserGuide;
            }
            platform_->repaint();
            break;
        case kControlUserGuide:
            leaveMenu(kControlHelp);
            if (platform_->guideInEditor())
                openGuide();
            else
                model_.showHelp(platform_->windowHandle(), kUserGuide);
            break;
        case kControlReportIssue:
            leaveMenu(kControlHelp);
            model_.showHelp(platform_->windowHandle(), kReportIssue);
            break;
        case kControlCheckUpdates:
            // The Download row is about to go away with the old result.
            if (ui_.focusIndex == kControlDownload) ui_.focusIndex = kControlCheckUpdates;
            ui_.updateStatus = updateChecker_.start(orvex::updates::kThisRelease) ? UpdateStatus::Checking
                                                                                   : UpdateStatus::Failed;
            platform_->repaint();
            platform_->notify(WinEvent::kStateChange, kControlCheckUpdates + 1);
            break;
        case kControlAbout:
            cancelUpdateCheck();
            ui_.focusIndex = kControlCloseAbout;
            ui_.menuOpen = false;
            ui_.aboutOpen = true;
            ui_.hoverIndex = kNoControl;
            platform_->takeFocus();
            platform_->notify(WinEvent::kFocus, kControlCloseAbout + 1);
            platform_->repaint();
            platform_->notify(WinEvent::kReorder, 0);
            break;
        case kControlDownload:
            leaveMenu(kControlHelp);
            platform_->openAddress(product::kProductPageUrl);
            break;
        default: break;  // the knobs have no action
    }
}

}  // namespace lumeokit
