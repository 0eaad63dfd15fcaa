// What the editor needs from the windowing system. The Win32 and X11 backends implement it; tests
// record it.
#pragma once

#include <cstdint>
#include <memory>

#include "artwork.h"

namespace lumeokit {

class Editor;

// What assistive technology is told has changed: the focused control, the set of controls, a
// control's state, name or value.
enum class AccessEvent { kFocus, kReorder, kStateChange, kNameChange, kValueChange };

class EditorPlatform {
public:
    virtual ~EditorPlatform() = default;

    // The VST 3 platform type of the parent handles this platform's windows take.
    virtual const char* platformType() const = 0;
    // Whether the user guide is an overlay panel of the editor (true) or the model's own window.
    virtual bool guideInEditor() const = 0;
    // Whether the drawing library started with the editor.
    virtual bool graphicsAvailable() const = 0;
    // Decodes and checks both images; null when either is missing or unusable.
    virtual std::unique_ptr<Artwork> loadArtwork() = 0;

    // Registers the window class (an existing one is used as it is), creates the child window of the
    // given size inside parent for the editor and starts the poll timer. False leaves no window behind.
    virtual bool createWindow(Editor& editor, void* parent, int width, int height) = 0;
    // Destroys the window (its destruction handling runs now) and unregisters the class.
    virtual void destroyWindow() = 0;
    virtual bool hasWindow() const = 0;
    virtual void resizeWindow(int width, int height) = 0;

    // Requests a full repaint without erasing; nothing without a window.
    virtual void repaint() = 0;
    // Raises an accessibility event on the client area of the window; nothing without a window.
    virtual void notify(AccessEvent event, int32_t child) = 0;
    virtual void takeFocus() = 0;
    // The window exists and has the keyboard focus.
    virtual bool hasKeyboardFocus() const = 0;
    virtual void releaseCaptureIfHeld() = 0;
    // Keeps the pointer's messages coming to the window while a knob is dragged.
    virtual void captureMouse() = 0;
    // Whether Shift is down at this moment.
    virtual bool shiftHeld() const = 0;
    // Opens a web address (a build constant) in the user's browser, owned by the window.
    virtual void openAddress(const char* address) = 0;
    // The native window handle that owns dialogs; null without a window.
    virtual void* windowHandle() const = 0;
};

}  // namespace lumeokit
