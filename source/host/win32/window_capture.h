// What a Windows host gives an editor, for the tools and tests that run under Wine: Linux paths as
// Wine sees them, a message pump, a host window, and the window's own drawing read back as pixels
// and saved as PNG.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace lumeokit::host {

inline std::wstring windowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

inline void pumpMessages(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

inline constexpr const wchar_t* kEditorClass = L"OrvexLumeoEditor014";

// A top-level window standing in for the host's editor frame, with its own window class.
class HostWindow {
public:
    HostWindow(const wchar_t* className, DWORD style, int x, int y, int width, int height) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, className, L"host", style | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~HostWindow() { DestroyWindow(hwnd); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND editorWindow(HWND after = nullptr) const { return FindWindowExW(hwnd, after, kEditorClass, nullptr); }
    HWND hwnd;
};

// A host's UI thread runs in a COM apartment; GDI+ under Wine decodes some PNGs only there.
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// GDI+ for saving screenshots, for the lifetime of a test.
class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// What the window draws for WM_PRINTCLIENT, in a 32-bit top-down bitmap.
class Screenshot {
public:
    Screenshot(HWND window, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        GdiFlush();
    }
    ~Screenshot() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool ok() const { return pixels_ != nullptr; }
    uint32_t rgb(int x, int y) const { return pixels_[y * width_ + x] & 0xFFFFFF; }

    // Saved as PNG into the folder (made when missing) under the name.
    bool save(const std::string& folder, const std::string& name) const {
        using namespace Gdiplus;
        CreateDirectoryW(windowsPath(folder).c_str(), nullptr);
        // {557CF406-1A04-11D3-9A73-0000F81EF32E}
        const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        GpBitmap* image = nullptr;
        if (DllExports::GdipCreateBitmapFromScan0(width_, height_, width_ * 4, PixelFormat32bppRGB,
                                                  reinterpret_cast<BYTE*>(pixels_), &image) != Ok)
            return false;
        const std::wstring path = windowsPath(folder + "/" + name);
        const bool saved = DllExports::GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Ok;
        DllExports::GdipDisposeImage(image);
        return saved;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* pixels_ = nullptr;
};

}  // namespace lumeokit::host
