/*
 * Runs the view from attachment to teardown: the window is created and destroyed through
 * platform_, painter_ draws it, and the model is polled for changes. Each poll compares the model
 * with cached copies, so a repaint or value notification follows only from a difference. Changes
 * to focus or update status are bracketed by announced() before and announceChanges() after.
 * Resizing and removal end a running drag first, so that the model gets its endChange().
 */
#include "editor.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "view_size.h"

namespace lumeokit {

using namespace Steinberg;

namespace {

const ViewRect kDesignRect(0, 0, static_cast<int32>(kDesignWidth), static_cast<int32>(kDesignHeight));

orvex::updates::Session makeSession(const orvex::updates::Platform* services) {
    if (services) return orvex::updates::Session(*services);
    return orvex::updates::Session();
}

}  // namespace

Editor::Editor(EditorModel& model, FUnknown* owner, std::unique_ptr<EditorPlatform> platform,
               const orvex::updates::Platform* updateServices)
    : CPluginView(&kDesignRect),
      model_(model),
      owner_(owner),
      platform_(std::move(platform)),
      updateChecker_(makeSession(updateServices)) {
    forgetPolledValues();
}

Editor::~Editor() {
    // Covers a view deleted while still attached; the virtual call resolves to this class's own
    // version here.
    removed();
    platform_.reset();  // shuts the drawing library down after every image and layer is gone
    // Released after removed(), which may still call model_ to end a drag.
    owner_ = nullptr;
    updateChecker_.cancel();
}

void Editor::forgetPolledValues() {
    // NaN compares unequal to every number, so the next poll reports all three knobs.
    for (double& v : cachedValues_) v = std::numeric_limits<double>::quiet_NaN();
    cachedCanUndo_ = false;
    cachedCanRedo_ = false;
}

tresult PLUGIN_API Editor::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, platform_->platformType()) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::attached(void* parent, FIDString type) {
    // An existing window refuses a second attachment; removed() must come first.
    if (!parent || !type || platform_->hasWindow() || !platform_->graphicsAvailable() ||
        std::strcmp(type, platform_->platformType()) != 0)
        return kResultFalse;
    artwork_.reset();
    artwork_ = platform_->loadArtwork();
    if (!artwork_) return kResultFalse;
    // A window attached again announces every value once more.
    forgetPolledValues();
    if (!platform_->createWindow(*this, parent, rect.getWidth(), rect.getHeight())) return kResultFalse;
    systemWindow = parent;
    return kResultOk;
}

tresult PLUGIN_API Editor::removed() {
    // Must precede destroyWindow(), because endDrag() releases the pointer capture only while
    // there is a window.
    endDrag();
    platform_->destroyWindow();
    painter_.dropLayers();
    artwork_.reset();
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API Editor::onSize(ViewRect* newSize) {
    if (!newSize || !isAcceptedViewSize(widthOf(*newSize), heightOf(*newSize))) return kResultFalse;
    // The same size again succeeds without ending a drag or discarding layers.
    if (widthOf(*newSize) == rect.getWidth() && heightOf(*newSize) == rect.getHeight()) return kResultOk;
    endDrag();
    rect = *newSize;
    painter_.dropLayers();
    if (platform_->hasWindow()) {
        platform_->resizeWindow(rect.getWidth(), rect.getHeight());
        platform_->repaint();
    }
    return kResultOk;
}

tresult PLUGIN_API Editor::checkSizeConstraint(ViewRect* r) {
    if (!r) return kInvalidArgument;
    constrainViewRect(*r);
    return kResultOk;
}

tresult PLUGIN_API Editor::setContentScaleFactor(ScaleFactor factor) {
    ViewRect wanted;
    if (!contentScaleRect(factor, wanted)) return kResultFalse;
    if (plugFrame) {
        // The host is asked first, and its refusal leaves the size alone. If it already called
        // onSize() with this size, the call below returns early.
        const tresult answer = plugFrame->resizeView(this, &wanted);
        if (answer != kResultOk) return answer;
    }
    return onSize(&wanted);
}

tresult PLUGIN_API Editor::onFocus(TBool state) {
    if (state && platform_->hasWindow()) platform_->takeFocus();
    return kResultOk;
}

void Editor::pollTick() {
    pollUpdateStatus();
    bool changed = false;
    for (int i = 0; i < kKnobCount; ++i) {
        const double v = model_.getNormalized(kControlToParam[i]);
        if (v != cachedValues_[i] || std::isnan(v) || std::isnan(cachedValues_[i])) {
            cachedValues_[i] = v;
            // Notifications number the controls from 1, so index i goes out as i + 1.
            platform_->notify(AccessEvent::kValueChange, i + 1);
            changed = true;
        }
    }
    const bool canUndo = model_.canUndo();
    const bool canRedo = model_.canRedo();
    if (canUndo != cachedCanUndo_ || canRedo != cachedCanRedo_) {
        cachedCanUndo_ = canUndo;
        cachedCanRedo_ = canRedo;
        changed = true;
    }
    if (changed) platform_->repaint();
}

void Editor::pollUpdateStatus() {
    // Only a running check is polled; storing its result below ends the polling.
    if (ui_.updateStatus != UpdateStatus::Checking) return;
    const UpdateStatus status = updateChecker_.poll();
    if (status == UpdateStatus::Checking) return;
    // Taken before the status changes, since a result can lengthen an open menu, for example from
    // 10 to 12 controls when an update is available.
    const Announced before = announced();
    ui_.updateStatus = status;
    platform_->repaint();
    announceChanges(before);
    platform_->notify(AccessEvent::kNameChange, kControlUpdateStatus + 1);
}

void Editor::paint(PaintDevice& device) {
    const Scene scene{ui_, model_, artwork_.get(), platform_->hasKeyboardFocus()};
    painter_.paint(device, rect.getWidth(), rect.getHeight(), scene);
}

void Editor::windowDestroyed() {
    dropMenu();
    endDrag();
}

void Editor::focusGained() {
    const Announced before = announced();
    // A control focused earlier keeps the focus; without one the first knob gets it.
    if (ui_.focusIndex < 0) ui_.focusIndex = kControlDecay;
    announceChanges(before);
    platform_->repaint();
}

void Editor::focusLost() {
    ui_.focusCuesVisible = false;
    endDrag();
    // Taken before dropMenu(), which can remove the focused row and change the number of controls.
    const Announced before = announced();
    dropMenu();
    announceChanges(before);
    platform_->repaint();
}

void Editor::endDrag() {
    if (ui_.dragIndex < 0) return;
    const ParamId param = kControlToParam[ui_.dragIndex];
    // Cleared before the calls below, so that a nested endDrag(), such as one from focusLost(),
    // returns at once and endChange() is sent once per drag.
    ui_.dragIndex = kNoControl;
    model_.endChange(param);
    if (platform_->hasWindow()) {
        platform_->releaseCaptureIfHeld();
        platform_->repaint();
    }
}

void Editor::cancelUpdateCheck() {
    updateChecker_.cancel();
    // With the status no longer Checking, pollUpdateStatus() returns before it asks for a result.
    ui_.updateStatus = UpdateStatus::Idle;
}

}  // namespace lumeokit
