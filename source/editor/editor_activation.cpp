// What activating a control does: the history buttons, the help menu with its update check, the
// About panel with its links and the guide panel.
#include <string>

#include "editor.h"
#include "product/product.h"

namespace lumeokit {

void Editor::dropMenu() {
    cancelUpdateCheck();
    ui_.menuOpen = false;
    // A row the focus was on is gone with the menu: the focus comes back to the menu's own button.
    if (ui_.focusIndex >= controlCount(ui_)) ui_.focusIndex = kControlHelp;
}

void Editor::closeMenu() {
    const Announced before = announced();
    dropMenu();
    ui_.focusIndex = kControlHelp;
    announceChanges(before);
}

// The About and guide panels close alike: the focus comes back to Help, which opened them.
void Editor::closePanel(bool UiState::*open) {
    if (!(ui_.*open)) return;
    const Announced before = announced();
    ui_.*open = false;
    ui_.focusIndex = kControlHelp;
    ui_.hoverIndex = kNoControl;
    platform_->repaint();
    announceChanges(before);
}

void Editor::closeAbout() { closePanel(&UiState::aboutOpen); }

void Editor::closeGuide() { closePanel(&UiState::guideOpen); }

void Editor::openGuide() {
    const Announced before = announced();
    ui_.guideOpen = true;
    ui_.hoverIndex = kNoControl;
    focusControl(kControlCloseGuide);
    announceChanges({ui_.focusIndex, before.childCount});
}

// The menu rows that leave the menu before they act, so that a modal box or the browser finds it shut.
void Editor::leaveMenu() {
    closeMenu();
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
    // Whatever it opens or changes, the held knob's gesture is complete before it.
    if (index >= kKnobCount) endDrag();
    switch (index) {
        case kControlUndo:
            model_.undo();
            platform_->repaint();
            break;
        case kControlRedo:
            model_.redo();
            platform_->repaint();
            break;
        case kControlHelp:
            if (ui_.menuOpen) {
                closeMenu();
            } else {
                const Announced before = announced();
                ui_.menuOpen = true;
                ui_.focusIndex = kControlUserGuide;
                announceChanges(before);
            }
            platform_->repaint();
            break;
        case kControlUserGuide:
            leaveMenu();
            if (platform_->guideInEditor())
                openGuide();
            else
                model_.showHelp(platform_->windowHandle(), kUserGuide);
            break;
        case kControlReportIssue:
            leaveMenu();
            model_.showHelp(platform_->windowHandle(), kReportIssue);
            break;
        case kControlCheckUpdates: {
            const Announced before = announced();
            // The Download row is about to go away with the old result.
            if (ui_.focusIndex == kControlDownload) ui_.focusIndex = kControlCheckUpdates;
            ui_.updateStatus = updateChecker_.start(orvex::updates::kThisRelease) ? UpdateStatus::Checking
                                                                                   : UpdateStatus::Failed;
            platform_->repaint();
            announceChanges(before);
            platform_->notify(AccessEvent::kStateChange, kControlCheckUpdates + 1);
            break;
        }
        case kControlAbout: {
            const Announced before = announced();
            dropMenu();
            ui_.aboutOpen = true;
            ui_.hoverIndex = kNoControl;
            focusControl(kControlCloseAbout);  // the same index as before may now name another control
            announceChanges({ui_.focusIndex, before.childCount});
            break;
        }
        case kControlDownload:
            leaveMenu();
            platform_->openAddress(product::kProductPageUrl);
            break;
        default: break;  // the knobs have no action
    }
}

}  // namespace lumeokit
