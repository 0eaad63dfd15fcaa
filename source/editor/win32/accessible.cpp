/*
 * Answers screen readers and other MSAA clients about the editor's window. A client's request
 * reaches answerClientObjectRequest, which creates an Accessible and hands it out; the queries
 * that follow go to answers(), and the code here turns the results into BSTRs, VARIANTs and
 * HRESULTs. Actions and new values are sent to the window as messages, so the editor's own handler
 * carries them out. Each object holds a reference to the editor and sits in one shared list,
 * through which disconnectAll finds those of a given editor.
 */
#include "accessible.h"

#include <new>
#include <string>

#include "input_messages.h"

namespace lumeokit {

namespace {

// Only a VT_I4 is read as a child id. Any other variant type becomes kNotAChild and takes the same
// path through the model as an unknown child.
ChildId childOf(const VARIANT& child) { return child.vt == VT_I4 ? child.lVal : kNotAChild; }

// Stores a new BSTR copy of text in out.
HRESULT putText(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    // Null means that the allocation failed; an empty text still gives a BSTR of length 0. The
    // client owns the string and frees it.
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A text that only some children have: null and S_FALSE for the others.
HRESULT putOptionalText(const std::optional<std::u16string>& text, BSTR* out) {
    // The text is tested before the pointer, so a null out gives E_POINTER only when there is
    // something to store.
    if (!text) {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    if (!out) return E_POINTER;
    return putText(*text, out);
}

template <typename Integer>
HRESULT putInteger(const std::optional<Integer>& value, VARIANT* out) {
    // Callers run VariantInit first, so on this path the client finds VT_EMPTY beside the error
    // code.
    if (!value) return E_INVALIDARG;
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(*value);
    return S_OK;
}

// The MSAA role of each AccessRole, in the enum's order.
constexpr LONG kRoles[] = {ROLE_SYSTEM_PANE,       ROLE_SYSTEM_DIAL,       ROLE_SYSTEM_PUSHBUTTON,
                           ROLE_SYSTEM_LINK,       ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_MENUITEM};

std::optional<LONG> msaaRole(std::optional<AccessRole> role) {
    if (!role) return std::nullopt;
    // The role is used directly as an index, so a new AccessRole needs its entry in kRoles at the
    // same position, or this reads the wrong role or past the end.
    return kRoles[static_cast<size_t>(*role)];
}

// The MSAA state bit of each of the model's state flags.
struct StateBit {
    uint32_t flag;
    LONG msaa;
};
constexpr StateBit kStateBits[] = {{access_state::kUnavailable, STATE_SYSTEM_UNAVAILABLE},
                                   {access_state::kFocused, STATE_SYSTEM_FOCUSED},
                                   {access_state::kInvisible, STATE_SYSTEM_INVISIBLE},
                                   {access_state::kFocusable, STATE_SYSTEM_FOCUSABLE}};

std::optional<LONG> msaaState(std::optional<uint32_t> state) {
    if (!state) return std::nullopt;
    // Flags are translated one by one, since the two sets of bits are independent: focusable and
    // focused together give STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED. A state of 0 is a valid
    // answer and differs from no state, which marks a bad child.
    LONG bits = 0;
    for (const StateBit& b : kStateBits)
        if (*state & b.flag) bits |= b.msaa;
    return bits;
}

HRESULT noText(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
}

}  // namespace

// Head of a doubly linked list threaded through the living objects themselves, across all editors;
// null when there are none.
Accessible* Accessible::firstLive_ = nullptr;

// New objects go in at the head, so linking needs no search and no allocation.
Accessible::Accessible(Editor& editor) : editorRef_(&editor), nextLive_(firstLive_) {
    if (nextLive_) nextLive_->previousLive_ = this;
    firstLive_ = this;
}

Accessible::~Accessible() {
    // Without a predecessor this object is the head, so the head moves on to the next one.
    if (previousLive_)
        previousLive_->nextLive_ = nextLive_;
    else
        firstLive_ = nextLive_;
    if (nextLive_) nextLive_->previousLive_ = previousLive_;
}

void Accessible::disconnectAll(const Editor& editor) {
    for (Accessible* object = firstLive_; object;) {
        Accessible* next = object->nextLive_;  // disconnecting may free the object
        // CoDisconnectObject drops the references COM holds for clients in other processes. The
        // list spans several editors, so objects of the others are passed over.
        if (object->editorRef_.get() == &editor) CoDisconnectObject(static_cast<IAccessible*>(object), 0);
        object = next;
    }
}

// Asked of the platform on each call, not stored, as the window may go while a client still holds
// the object. Callers test for null before using it.
HWND Accessible::window() const { return static_cast<HWND>(editorRef_->platform().windowHandle()); }

HRESULT STDMETHODCALLTYPE Accessible::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // One pointer serves all three interfaces, because IAccessible derives from IDispatch and that
    // from IUnknown. It also gives the object the single identity COM requires.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IAccessible) return E_NOINTERFACE;
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE Accessible::AddRef() { return ++refCount_; }

ULONG STDMETHODCALLTYPE Accessible::Release() {
    // The count is kept in a local because refCount_ is gone once the object has deleted itself.
    const ULONG count = --refCount_;
    if (count == 0) delete this;  // gives the editor reference back
    return count;
}

HRESULT STDMETHODCALLTYPE Accessible::GetTypeInfoCount(UINT* count) {
    // No type information is offered, so late binding through IDispatch fails in the methods below
    // and clients call the IAccessible methods directly.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Accessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Accessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Accessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accParent(IDispatch** parent) {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accChildCount(long* count) {
    if (!count) return E_POINTER;
    *count = answers().childCount();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accChild(VARIANT, IDispatch** object) {
    if (!object) return E_POINTER;
    *object = nullptr;  // every child is a simple element
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accName(VARIANT child, BSTR* name) {
    const std::optional<std::u16string> text = answers().name(childOf(child));
    // A missing name means an invalid child and is an error, unlike a missing value or default
    // action, which returns S_FALSE.
    if (!text) {
        if (name) *name = nullptr;
        return E_INVALIDARG;
    }
    if (!name) return E_POINTER;
    return putText(*text, name);
}

HRESULT STDMETHODCALLTYPE Accessible::get_accValue(VARIANT child, BSTR* value) {
    return putOptionalText(answers().value(childOf(child)), value);
}

HRESULT STDMETHODCALLTYPE Accessible::get_accDescription(VARIANT, BSTR* description) { return noText(description); }

HRESULT STDMETHODCALLTYPE Accessible::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_POINTER;
    // The client's VARIANT may hold garbage on entry, so it is initialised, not cleared, which
    // could free a stray pointer.
    VariantInit(role);
    return putInteger(msaaRole(answers().role(childOf(child))), role);
}

HRESULT STDMETHODCALLTYPE Accessible::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_POINTER;
    VariantInit(state);
    return putInteger(msaaState(answers().state(childOf(child))), state);
}

HRESULT STDMETHODCALLTYPE Accessible::get_accHelp(VARIANT, BSTR* help) { return noText(help); }

HRESULT STDMETHODCALLTYPE Accessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) { return noText(shortcut); }

HRESULT STDMETHODCALLTYPE Accessible::get_accFocus(VARIANT* child) {
    if (!child) return E_POINTER;
    VariantInit(child);
    const std::optional<ChildId> focused = answers().focusedChild();
    // No focused child is a normal answer, given as VT_EMPTY with S_FALSE, not as an error.
    if (!focused) return S_FALSE;
    return putInteger(focused, child);
}

HRESULT STDMETHODCALLTYPE Accessible::get_accSelection(VARIANT* children) {
    if (!children) return E_POINTER;
    VariantInit(children);  // nothing is ever selected
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Accessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    return putOptionalText(answers().defaultAction(childOf(child)), action);
}

HRESULT STDMETHODCALLTYPE Accessible::accSelect(long flags, VARIANT child) {
    // Only the SELFLAG_TAKEFOCUS bit is passed on; other selection flags have no effect of their
    // own.
    switch (answers().select((flags & SELFLAG_TAKEFOCUS) != 0, childOf(child))) {
        case SelectOutcome::kInvalidChild: return E_INVALIDARG;
        case SelectOutcome::kNotSupported: return S_FALSE;
        default: return S_OK;
    }
}

HRESULT STDMETHODCALLTYPE Accessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    const HWND hwnd = window();
    if (!hwnd) return E_INVALIDARG;
    const std::optional<PixelRect> place = answers().location(childOf(child));
    if (!place) return E_INVALIDARG;
    // The model answers in client pixels and MSAA wants screen pixels. Only the corner is
    // converted: with the client area at (100, 50), a place at (20, 30) is reported at (120, 80)
    // with its size unchanged.
    POINT origin{place->left, place->top};
    ClientToScreen(hwnd, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = place->width;
    *height = place->height;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Accessible::accNavigate(long, VARIANT, VARIANT* end) {
    if (!end) return E_POINTER;
    VariantInit(end);  // navigation is not offered
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Accessible::accHitTest(long x, long y, VARIANT* child) {
    if (!child) return E_POINTER;
    VariantInit(child);
    const HWND hwnd = window();
    if (!hwnd) return S_FALSE;
    POINT point{x, y};
    // The reverse of accLocation: the screen point becomes a client point. GetClientRect starts at
    // 0, 0, so right and bottom are the view's width and height.
    ScreenToClient(hwnd, &point);
    RECT client{};
    GetClientRect(hwnd, &client);
    const std::optional<ChildId> hit = answers().childAt(point.x, point.y, client.right, client.bottom);
    if (!hit) return S_FALSE;
    return putInteger(hit, child);
}

HRESULT STDMETHODCALLTYPE Accessible::accDoDefaultAction(VARIANT child) {
    const std::optional<ControlIndex> target = answers().defaultActionTarget(childOf(child));
    const HWND hwnd = window();
    // The message carries a control index, not the child id the client passed; the model maps one
    // to the other.
    if (!target || !hwnd) return E_INVALIDARG;
    // Synchronous, through the same path as a click, so it opens menus and records history alike.
    SendMessageW(hwnd, win32::kMsgActivateControl, static_cast<WPARAM>(*target), 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Accessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Accessible::put_accValue(VARIANT child, BSTR value) {
    const HWND hwnd = window();
    if (!value || !hwnd) return E_INVALIDARG;
    // The length comes from the BSTR itself, so embedded nulls are kept. The text is a copy, and
    // the client's string stays its own.
    const std::u16string text(reinterpret_cast<const char16_t*>(value), SysStringLen(value));
    // Child ids start at 1 and control indexes at 0, so id 1 is sent below as control 0.
    const ChildId id = childOf(child);
    const std::optional<double> normalized = answers().valueFromText(id, text);
    // Nothing is armed or sent until the model has turned the text into a number for this child.
    if (!normalized) return E_INVALIDARG;
    // The editor reads lParam only as the address it handed out for this one message.
    const double* slot = editorRef_->armControlValue(*normalized);
    // A valid text the editor still refuses (a knob is held): the call did not do what it asked.
    const LRESULT taken =
        SendMessageW(hwnd, win32::kMsgSetControlValue, static_cast<WPARAM>(id - 1), reinterpret_cast<LPARAM>(slot));
    // SendMessageW returns only after the window has handled the message, so taken is the editor's
    // own answer and the slot has been read by then.
    return taken ? S_OK : E_FAIL;
}

LRESULT answerClientObjectRequest(Editor& editor, WPARAM wParam) {
    // A failed allocation comes back as null instead of an exception, and is answered with an
    // error code.
    Accessible* object = new (std::nothrow) Accessible(editor);
    if (!object) return static_cast<LRESULT>(E_OUTOFMEMORY);
    // On success the result is the value to return for WM_GETOBJECT, from which the client obtains
    // the interface; on failure it is an error code. If no client reference was taken, the Release
    // below frees the object.
    const LRESULT result = LresultFromObject(IID_IAccessible, wParam, object);
    object->Release();  // the client holds its own reference now, if it got one
    return result;
}

}  // namespace lumeokit
