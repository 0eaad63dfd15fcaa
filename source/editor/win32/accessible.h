// The editor window's client area as an Active Accessibility server object. Every answer comes from
// AccessibleModel at the moment of the call; acting goes through the window's own messages so that
// it behaves like user input. One object per WM_GETOBJECT request; it keeps the editor, and the
// module its code lives in, alive.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <atomic>

#include "editor/accessible_model.h"
#include "editor/editor.h"
#include "module_reference.h"
#include "pluginterfaces/base/smartpointer.h"

namespace lumeokit {

class Accessible final : public IAccessible {
public:
    // One reference for the creator, and one on the editor until the object is freed.
    explicit Accessible(Editor& editor);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients use the interface table.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // Cuts every client of the objects for this editor off (CoDisconnectObject), when its window
    // goes: calls through their proxies then fail, and the stubs let the objects go.
    static void disconnectAll(const Editor& editor);

private:
    ~Accessible();
    AccessibleModel answers() const { return AccessibleModel(*editorRef_); }
    // Null once the window is gone.
    HWND window() const;

    // First, so that it goes last, after the editor and the plug-in it holds.
    win32::ModuleReference moduleReference_;
    std::atomic<ULONG> refCount_{1};
    Steinberg::IPtr<Editor> editorRef_;
    // Every object that is out, on the UI thread that makes and frees them.
    static Accessible* firstLive_;
    Accessible* previousLive_ = nullptr;
    Accessible* nextLive_ = nullptr;
};

// The answer to WM_GETOBJECT for the client area: a new object handed to the client.
LRESULT answerClientObjectRequest(Editor& editor, WPARAM wParam);

}  // namespace lumeokit
