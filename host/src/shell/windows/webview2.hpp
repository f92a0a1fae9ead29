/*
 * Gives the backend a hand-written binary view of WebView2, so it can call the runtime and be
 * called back by it. Control starts at the loader's entry point, whose handler receives an
 * environment; the environment creates a controller for a parent window, and the controller hands
 * out the view. Settings, scripts and event handlers are put on the view before it navigates, and
 * from then on events arrive as Invoke calls carrying an arguments object. Features of later
 * interfaces are reached by QueryInterface with that interface's iid, which can fail on an older
 * runtime.
 */
#pragma once

// The WebView2 interfaces this backend calls, declared from their published description: each
// interface's identifier, its methods in their vtable order, and their signatures. Only what the
// backend calls is declared by name; a slot before a called method that the backend never calls
// is kept as a reserved slot, so that every named method sits at its published place. Under the
// x64 calling convention a slot's signature does not change the layout. Nothing here may be
// reordered: the runtime's objects are reached only through these vtables.

#include <windows.h>
#include <objidl.h>

#include <cstdint>

namespace rarezaru::shell::webview2 {

// The token an add_ method hands back for its remove_ method.
struct event_token {
    // An add_ method writes all eight bytes through the pointer it is given, so a narrower field
    // would let it write past the end of the struct.
    std::int64_t value;
};

// A bounds-and-visibility rectangle, as RECT.
using bounds = RECT;

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT
enum web_resource_context : int { web_resource_context_all = 0 };
// COREWEBVIEW2_PROCESS_FAILED_KIND
enum process_failed_kind : int {
    // The runtime writes the kind as a plain int and may report one that has no name here. The
    // fixed underlying type can hold such a value, so code that switches on the kind needs a path
    // for the rest.
    process_failed_browser_process_exited = 0,
    process_failed_render_process_exited = 1,
    process_failed_render_process_unresponsive = 2,
    process_failed_frame_render_process_exited = 3,
};
// COREWEBVIEW2_MOVE_FOCUS_REASON
enum move_focus_reason : int { move_focus_programmatic = 0 };

// The index counts from zero after the three IUnknown methods, so slot 4 is entry 7 of the vtable.
// It also makes the name unique down an inheritance chain: a derived interface that reused a
// base's reserved number would override that slot instead of adding one, and each later method
// would move up by one without a compile error. The body is there for fakes, which then implement
// only the named methods; a call on a runtime object goes through the runtime's own vtable.
#define RAREZARU_RESERVED_SLOT(index) \
    virtual HRESULT STDMETHODCALLTYPE reserved_slot_##index() { return E_NOTIMPL; }

// Declared ahead because handlers, views and environments refer to one another, and a pointer
// needs no more than the name.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2EnvironmentOptions;  // never declared: the backend passes none
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;  // never declared: passed as none

// No method is declared because the backend only carries this object: CreateWebResourceResponse
// makes it and put_Response takes it.
struct ICoreWebView2WebResourceResponse : IUnknown {
    // A static member, so it adds nothing to the object's layout. The structs have no uuid
    // attribute for __uuidof to read, so a QueryInterface call has to be given this value
    // explicitly.
    static constexpr GUID iid{0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    static constexpr GUID iid{0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
    // Strings returned through an LPWSTR* belong to the caller, who frees them with CoTaskMemFree.
    // This holds for the other string getters here too.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    RAREZARU_RESERVED_SLOT(1)  // put_Uri
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
};

// The declaration can stop at the last method called, since entries after it do not move the
// earlier ones. A struct that derives from one cut short like this would first need the tail
// filled in with reserved slots.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    static constexpr GUID iid{0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    RAREZARU_RESERVED_SLOT(1)  // get_Response
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    static constexpr GUID iid{0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // Four reserved slots put put_Cancel at slot 5. With one missing, the call would land on
    // get_Cancel, which would take the BOOL for an address to write to.
    RAREZARU_RESERVED_SLOT(1)  // get_IsUserInitiated
    RAREZARU_RESERVED_SLOT(2)  // get_IsRedirected
    RAREZARU_RESERVED_SLOT(3)  // get_RequestHeaders
    RAREZARU_RESERVED_SLOT(4)  // get_Cancel
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

// Setting Handled without supplying a window through put_NewWindow is what keeps a window from
// opening; left unset, the runtime opens one of its own.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    static constexpr GUID iid{0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
    RAREZARU_RESERVED_SLOT(0)  // get_Uri
    RAREZARU_RESERVED_SLOT(1)  // put_NewWindow
    RAREZARU_RESERVED_SLOT(2)  // get_NewWindow
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// Source names the document that sent the message, which lets a handler judge the sender before it
// reads the text. TryGetWebMessageAsString fails when the page posted something other than a
// string, so its result must be checked before the pointer is used. There is no method to reply
// with: an answer goes back separately, through PostWebMessageAsString.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    static constexpr GUID iid{0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    RAREZARU_RESERVED_SLOT(1)  // get_WebMessageAsJson
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    static constexpr GUID iid{0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(process_failed_kind* kind) = 0;
};

struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
    static constexpr GUID iid{0xe99bbe21, 0x43e9, 0x4544, {0xa7, 0x32, 0x28, 0x27, 0x64, 0xea, 0xfa, 0x60}};
    RAREZARU_RESERVED_SLOT(0)  // get_DownloadOperation
    RAREZARU_RESERVED_SLOT(1)  // get_Cancel
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    // Cancel and Handled are separate decisions: put_Cancel at slot 2 stops the download, while
    // put_Handled at slot 6 keeps the browser's own download interface from showing.
    RAREZARU_RESERVED_SLOT(3)  // get_ResultFilePath
    RAREZARU_RESERVED_SLOT(4)  // put_ResultFilePath
    RAREZARU_RESERVED_SLOT(5)  // get_Handled
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// The handlers the backend implements: IUnknown and one Invoke each.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    static constexpr GUID iid{0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
    // The environment is usable only when the result is a success. It is borrowed for the length
    // of the call, so a handler that keeps it must take its own reference; the same goes for the
    // controller in the next handler.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    static constexpr GUID iid{0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};

// Both NavigationStarting and FrameNavigationStarting take this handler.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    static constexpr GUID iid{0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
    // The arguments declared here do not tell a frame's navigation from the view's own, so a
    // handler that must treat the two differently has to be registered as two objects.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    static constexpr GUID iid{0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    static constexpr GUID iid{0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    static constexpr GUID iid{0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    static constexpr GUID iid{0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
    static constexpr GUID iid{0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

// Getters and setters alternate, so the setters called here sit on odd slots, from
// put_IsScriptEnabled at 1 to put_IsZoomControlEnabled at 15.
struct ICoreWebView2Settings : IUnknown {
    static constexpr GUID iid{0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
    RAREZARU_RESERVED_SLOT(0)  // get_IsScriptEnabled
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    RAREZARU_RESERVED_SLOT(2)  // get_IsWebMessageEnabled
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    RAREZARU_RESERVED_SLOT(4)  // get_AreDefaultScriptDialogsEnabled
    RAREZARU_RESERVED_SLOT(5)  // put_AreDefaultScriptDialogsEnabled
    RAREZARU_RESERVED_SLOT(6)  // get_IsStatusBarEnabled
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    RAREZARU_RESERVED_SLOT(8)  // get_AreDevToolsEnabled
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    RAREZARU_RESERVED_SLOT(10)  // get_AreDefaultContextMenusEnabled
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    RAREZARU_RESERVED_SLOT(12)  // get_AreHostObjectsAllowed
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
    RAREZARU_RESERVED_SLOT(14)  // get_IsZoomControlEnabled
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
    // The later settings interfaces continue after these two.
    RAREZARU_RESERVED_SLOT(16)  // get_IsBuiltInErrorPageEnabled
    RAREZARU_RESERVED_SLOT(17)  // put_IsBuiltInErrorPageEnabled
};

struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    // Each later interface needs an iid of its own. Without one, the name would still compile but
    // resolve to the base's identifier, and QueryInterface could succeed on an object whose vtable
    // ends too early.
    static constexpr GUID iid{0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
    RAREZARU_RESERVED_SLOT(18)  // get_UserAgent
    RAREZARU_RESERVED_SLOT(19)  // put_UserAgent
};

struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
    static constexpr GUID iid{0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
    // Slots 0 to 19 come from the two bases, so the setter lands on slot 21.
    RAREZARU_RESERVED_SLOT(20)  // get_AreBrowserAcceleratorKeysEnabled
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

struct ICoreWebView2 : IUnknown {
    static constexpr GUID iid{0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    // The view holds its own reference to a handler given to an add_ method, so the caller may
    // release its own once the call returns.
    RAREZARU_RESERVED_SLOT(3)  // NavigateToString
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, event_token* token) = 0;
    RAREZARU_RESERVED_SLOT(5)   // remove_NavigationStarting
    RAREZARU_RESERVED_SLOT(6)   // add_ContentLoading
    RAREZARU_RESERVED_SLOT(7)   // remove_ContentLoading
    RAREZARU_RESERVED_SLOT(8)   // add_SourceChanged
    RAREZARU_RESERVED_SLOT(9)   // remove_SourceChanged
    RAREZARU_RESERVED_SLOT(10)  // add_HistoryChanged
    RAREZARU_RESERVED_SLOT(11)  // remove_HistoryChanged
    RAREZARU_RESERVED_SLOT(12)  // add_NavigationCompleted
    RAREZARU_RESERVED_SLOT(13)  // remove_NavigationCompleted
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, event_token* token) = 0;
    RAREZARU_RESERVED_SLOT(15)  // remove_FrameNavigationStarting
    RAREZARU_RESERVED_SLOT(16)  // add_FrameNavigationCompleted
    RAREZARU_RESERVED_SLOT(17)  // remove_FrameNavigationCompleted
    RAREZARU_RESERVED_SLOT(18)  // add_ScriptDialogOpening
    RAREZARU_RESERVED_SLOT(19)  // remove_ScriptDialogOpening
    RAREZARU_RESERVED_SLOT(20)  // add_PermissionRequested
    RAREZARU_RESERVED_SLOT(21)  // remove_PermissionRequested
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, event_token* token) = 0;
    // A script added here runs only in documents created afterwards, so it has to be registered
    // before the first Navigate.
    RAREZARU_RESERVED_SLOT(23)  // remove_ProcessFailed
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
    RAREZARU_RESERVED_SLOT(25)  // RemoveScriptToExecuteOnDocumentCreated
    RAREZARU_RESERVED_SLOT(26)  // ExecuteScript
    RAREZARU_RESERVED_SLOT(27)  // CapturePreview
    RAREZARU_RESERVED_SLOT(28)  // Reload
    RAREZARU_RESERVED_SLOT(29)  // PostWebMessageAsJson
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, event_token* token) = 0;
    RAREZARU_RESERVED_SLOT(32)  // remove_WebMessageReceived
    RAREZARU_RESERVED_SLOT(33)  // CallDevToolsProtocolMethod
    RAREZARU_RESERVED_SLOT(34)  // get_BrowserProcessId
    RAREZARU_RESERVED_SLOT(35)  // get_CanGoBack
    RAREZARU_RESERVED_SLOT(36)  // get_CanGoForward
    RAREZARU_RESERVED_SLOT(37)  // GoBack
    RAREZARU_RESERVED_SLOT(38)  // GoForward
    RAREZARU_RESERVED_SLOT(39)  // GetDevToolsProtocolEventReceiver
    RAREZARU_RESERVED_SLOT(40)  // Stop
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, event_token* token) = 0;
    RAREZARU_RESERVED_SLOT(42)  // remove_NewWindowRequested
    RAREZARU_RESERVED_SLOT(43)  // add_DocumentTitleChanged
    RAREZARU_RESERVED_SLOT(44)  // remove_DocumentTitleChanged
    RAREZARU_RESERVED_SLOT(45)  // get_DocumentTitle
    RAREZARU_RESERVED_SLOT(46)  // AddHostObjectToScript
    RAREZARU_RESERVED_SLOT(47)  // RemoveHostObjectFromScript
    RAREZARU_RESERVED_SLOT(48)  // OpenDevToolsWindow
    RAREZARU_RESERVED_SLOT(49)  // add_ContainsFullScreenElementChanged
    RAREZARU_RESERVED_SLOT(50)  // remove_ContainsFullScreenElementChanged
    RAREZARU_RESERVED_SLOT(51)  // get_ContainsFullScreenElement
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler, event_token* token) = 0;
    // The handler alone receives nothing: the event is raised only for requests that match an
    // address pattern added with AddWebResourceRequestedFilter.
    RAREZARU_RESERVED_SLOT(53)  // remove_WebResourceRequested
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, web_resource_context context) = 0;
    RAREZARU_RESERVED_SLOT(55)  // RemoveWebResourceRequestedFilter
    // ICoreWebView2_2 continues after these two.
    RAREZARU_RESERVED_SLOT(56)  // add_WindowCloseRequested
    RAREZARU_RESERVED_SLOT(57)  // remove_WindowCloseRequested
};

// Nothing in this interface or the next is called. They are spelled out because their twelve
// slots, 58 to 69, lie between the base view and ICoreWebView2_4.
struct ICoreWebView2_2 : ICoreWebView2 {
    static constexpr GUID iid{0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
    RAREZARU_RESERVED_SLOT(58)  // add_WebResourceResponseReceived
    RAREZARU_RESERVED_SLOT(59)  // remove_WebResourceResponseReceived
    RAREZARU_RESERVED_SLOT(60)  // NavigateWithWebResourceRequest
    RAREZARU_RESERVED_SLOT(61)  // add_DOMContentLoaded
    RAREZARU_RESERVED_SLOT(62)  // remove_DOMContentLoaded
    RAREZARU_RESERVED_SLOT(63)  // get_CookieManager
    RAREZARU_RESERVED_SLOT(64)  // get_Environment
};

struct ICoreWebView2_3 : ICoreWebView2_2 {
    static constexpr GUID iid{0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
    RAREZARU_RESERVED_SLOT(65)  // TrySuspend
    RAREZARU_RESERVED_SLOT(66)  // Resume
    RAREZARU_RESERVED_SLOT(67)  // get_IsSuspended
    RAREZARU_RESERVED_SLOT(68)  // SetVirtualHostNameToFolderMapping
    RAREZARU_RESERVED_SLOT(69)  // ClearVirtualHostNameToFolderMapping
};

struct ICoreWebView2_4 : ICoreWebView2_3 {
    static constexpr GUID iid{0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
    // These two bring add_DownloadStarting to slot 72. A plain view pointer must not be cast to
    // this type; only a successful QueryInterface shows that the object's vtable reaches that far.
    RAREZARU_RESERVED_SLOT(70)  // add_FrameCreated
    RAREZARU_RESERVED_SLOT(71)  // remove_FrameCreated
    virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler, event_token* token) = 0;
};

struct ICoreWebView2Controller : IUnknown {
    static constexpr GUID iid{0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
    RAREZARU_RESERVED_SLOT(0)  // get_IsVisible
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    // The bounds are in the parent window's client coordinates, the same space as the rectangle
    // main_window::content_bounds returns.
    RAREZARU_RESERVED_SLOT(2)  // get_Bounds
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(bounds area) = 0;
    RAREZARU_RESERVED_SLOT(4)  // get_ZoomFactor
    RAREZARU_RESERVED_SLOT(5)  // put_ZoomFactor
    RAREZARU_RESERVED_SLOT(6)  // add_ZoomFactorChanged
    RAREZARU_RESERVED_SLOT(7)  // remove_ZoomFactorChanged
    RAREZARU_RESERVED_SLOT(8)  // SetBoundsAndZoomFactor
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(move_focus_reason reason) = 0;
    // The view does not notice by itself that its parent has moved, so
    // NotifyParentWindowPositionChanged has to be called on a move to keep popups and the like in
    // place.
    RAREZARU_RESERVED_SLOT(10)  // add_MoveFocusRequested
    RAREZARU_RESERVED_SLOT(11)  // remove_MoveFocusRequested
    RAREZARU_RESERVED_SLOT(12)  // add_GotFocus
    RAREZARU_RESERVED_SLOT(13)  // remove_GotFocus
    RAREZARU_RESERVED_SLOT(14)  // add_LostFocus
    RAREZARU_RESERVED_SLOT(15)  // remove_LostFocus
    RAREZARU_RESERVED_SLOT(16)  // add_AcceleratorKeyPressed
    RAREZARU_RESERVED_SLOT(17)  // remove_AcceleratorKeyPressed
    RAREZARU_RESERVED_SLOT(18)  // get_ParentWindow
    RAREZARU_RESERVED_SLOT(19)  // put_ParentWindow
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The view comes back with a reference the caller must release. Close ends the view even while
    // such references remain, and calls made on it afterwards fail.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) = 0;
};

struct ICoreWebView2Environment : IUnknown {
    static constexpr GUID iid{0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
    // The returned HRESULT says only whether creation was started. The controller, or a later
    // failure, arrives through the handler.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                                ICoreWebView2WebResourceResponse** response) = 0;
};

#undef RAREZARU_RESERVED_SLOT

// The loader's entry point, CreateCoreWebView2EnvironmentWithOptions.
using create_environment_function = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                              ICoreWebView2EnvironmentOptions* options,
                                                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// Narrow characters, the form in which GetProcAddress takes an export's name. An address found by
// name has to be cast to the function type above, so the compiler cannot check that the two agree.
inline constexpr const char* create_environment_entry_name = "CreateCoreWebView2EnvironmentWithOptions";

}  // namespace rarezaru::shell::webview2
