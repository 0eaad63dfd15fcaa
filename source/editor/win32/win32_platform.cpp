/*
 * Hosts the editor in a Win32 child window and runs GDI+ for its lifetime. loadArtwork has to come
 * before createWindow, because it finds the module handle under which the window class is
 * registered. The window carries a pointer to its platform, through which windowProc routes
 * messages to handle; painting, focus, timer and accessibility are answered there, and the rest
 * goes to handleInputMessage. The pointer and hwnd_ are set at WM_NCCREATE and cleared at
 * WM_NCDESTROY, so most window operations first check hwnd_.
 */
#include "win32_platform.h"

#include <objidl.h>
#include <gdiplus.h>

#include "accessible.h"
#include "artwork_loader.h"
#include "editor/editor.h"
#include "gdiplus_canvas.h"
#include "input_messages.h"

namespace lumeokit::win32 {

namespace {

// Finds the module this code lives in, which for a plug-in is not the host's executable. The
// reference count is unchanged, so the handle must not be freed.
HINSTANCE moduleContaining(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

// The WinEvent of each AccessEvent, in the enum's order.
constexpr DWORD kWinEvents[] = {EVENT_OBJECT_FOCUS, EVENT_OBJECT_REORDER, EVENT_OBJECT_STATECHANGE,
                                EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE};

}  // namespace

Win32Platform::Win32Platform(HelpLauncher& links) : links_(links) {
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread
    // A zero token marks a failed start, so the destructor skips the matching shutdown.
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != Gdiplus::Ok) gdiplusToken_ = 0;
}

Win32Platform::~Win32Platform() {
    // The window goes first, so no paint can arrive once GDI+ is shut down.
    destroyWindow();
    if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
}

std::unique_ptr<Artwork> Win32Platform::loadArtwork() {
    moduleInstance_ = moduleContaining(reinterpret_cast<const void*>(&Win32Platform::windowProc));
    return win32::loadArtwork(moduleInstance_);
}

bool Win32Platform::createWindow(Editor& editor, void* parent, int width, int height) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Win32Platform::windowProc;
    windowClass.hInstance = moduleInstance_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    // Set before the window exists: windowProc leaves messages to the default procedure while this
    // is null, and CreateWindowExW already sends some.
    editor_ = &editor;
    HWND hwnd = CreateWindowExW(0, kWindowClassName, L"Lumeo controls", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                width, height, static_cast<HWND>(parent), nullptr, moduleInstance_, this);
    if (!hwnd) return false;
    SetTimer(hwnd, kEditorTimerId, kEditorTimerMs, nullptr);
    return true;
}

// DestroyWindow runs WM_DESTROY and WM_NCDESTROY through windowProc before it returns. If the
// parent went first, hwnd_ is already null and only the class is left to remove.
void Win32Platform::destroyWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    // Fails harmlessly while another editor of this module still has a window of the class.
    if (moduleInstance_) UnregisterClassW(kWindowClassName, moduleInstance_);
}

void Win32Platform::resizeWindow(int width, int height) {
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::repaint() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32Platform::notify(AccessEvent event, int32_t child) {
    // The event's value is the table index, so 2 raises EVENT_OBJECT_STATECHANGE; the enum and the
    // table must change together.
    if (hwnd_) NotifyWinEvent(kWinEvents[static_cast<size_t>(event)], hwnd_, OBJID_CLIENT, child);
}

void Win32Platform::takeFocus() {
    if (hwnd_) SetFocus(hwnd_);
}

bool Win32Platform::hasKeyboardFocus() const { return hwnd_ && GetFocus() == hwnd_; }

// Releasing sends WM_CAPTURECHANGED to this window, which calls the editor's endDrag before this
// returns.
void Win32Platform::releaseCaptureIfHeld() {
    if (hwnd_ && GetCapture() == hwnd_) ReleaseCapture();
}

LRESULT CALLBACK Win32Platform::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Platform*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Known before CreateWindowExW returns, for the messages it sends.
        self->hwnd_ = hwnd;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->editor_) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The last message a window gets; clearing both links here means neither side keeps a stale
    // one.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT Win32Platform::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            Accessible::disconnectAll(*editor_);
            editor_->windowDestroyed();
            KillTimer(hwnd_, kEditorTimerId);
            return 0;
        case WM_TIMER:
            editor_->pollTick();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also marks the area as valid; without it WM_PAINT would keep coming.
            HDC dc = BeginPaint(hwnd_, &ps);
            GdiplusDevice device(dc);
            editor_->paint(device);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        // The caller supplies the device context, so there is no paint to begin or end.
        case WM_PRINTCLIENT: {
            GdiplusDevice device(reinterpret_cast<HDC>(wParam));
            editor_->paint(device);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // every paint covers the whole client area
        case WM_SETFOCUS:
            editor_->focusGained();
            return 0;
        case WM_KILLFOCUS:
            editor_->focusLost();
            return 0;
        case WM_GETDLGCODE:
            // Inside a dialog, Tab and the arrows would otherwise move between controls and not
            // reach WM_KEYDOWN.
            return DLGC_WANTARROWS | DLGC_WANTTAB;
        // OBJID_CLIENT is negative and may arrive sign-extended or not in a 64-bit lParam, so only
        // the low 32 bits are compared.
        case WM_GETOBJECT:
            // Only the client area is ours; the window object stays the system's.
            if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT))
                return answerClientObjectRequest(*editor_, wParam);
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        default: {
            LRESULT result = 0;
            if (handleInputMessage(*editor_, hwnd_, message, wParam, lParam, result)) return result;
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        }
    }
}

}  // namespace lumeokit::win32
