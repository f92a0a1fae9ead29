#pragma once

// Fakes of the WebView2 objects the backend calls, built on the backend's own declarations. They
// record what the backend does to them and hand back what a test sets, so the backend's real
// handlers run against them as they would against the runtime. Each lives on the test's stack or
// in a test's own pointer: reference counts are kept but never free a fake.

#include "platform/system_text_windows.hpp"
#include "shell/windows/webview2.hpp"

#include <wrl/client.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rarezaru::test::windows {

namespace wv = shell::webview2;
using Microsoft::WRL::ComPtr;

// The host's UTF-8 as the web view's UTF-16, for comparing with what it was given.
inline std::wstring wide_text(std::string_view text) { return platform::windows::wide_from_utf8(text).value(); }

// A text handed out as the runtime does: allocated with CoTaskMemAlloc, freed by the caller.
inline HRESULT hand_out(const std::optional<std::wstring>& text, LPWSTR* into) {
    if (!text) {
        *into = nullptr;
        return E_FAIL;
    }
    const std::size_t bytes = (text->size() + 1) * sizeof(wchar_t);
    *into = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    std::copy(text->c_str(), text->c_str() + text->size() + 1, *into);
    return S_OK;
}

// IUnknown for a fake that answers to the identifiers of `Interface` and of the interfaces it extends.
template <class Interface>
class fake : public Interface {
public:
    explicit fake(std::initializer_list<GUID> answers_to) : answers_to_{answers_to} {}
    fake(const fake&) = delete;
    fake& operator=(const fake&) = delete;
    virtual ~fake() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
        if (!object) return E_POINTER;
        for (const GUID& known : answers_to_) {
            if (IsEqualGUID(wanted, known) || IsEqualGUID(wanted, IID_IUnknown)) {
                *object = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    ULONG references = 1;

private:
    std::vector<GUID> answers_to_;
};

class fake_navigation_args final : public fake<wv::ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit fake_navigation_args(std::optional<std::wstring> to) : fake{{iid}}, uri{std::move(to)} {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* into) override { return hand_out(uri, into); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancelled = value != FALSE;
        return S_OK;
    }
    std::optional<std::wstring> uri;
    bool cancelled = false;
};

class fake_new_window_args final : public fake<wv::ICoreWebView2NewWindowRequestedEventArgs> {
public:
    fake_new_window_args() : fake{{iid}} {}
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value != FALSE;
        return S_OK;
    }
    bool handled = false;
};

class fake_download_args final : public fake<wv::ICoreWebView2DownloadStartingEventArgs> {
public:
    fake_download_args() : fake{{iid}} {}
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancelled = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value != FALSE;
        return S_OK;
    }
    bool cancelled = false;
    bool handled = false;
};

class fake_process_failed_args final : public fake<wv::ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit fake_process_failed_args(wv::process_failed_kind failed) : fake{{iid}}, kind{failed} {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(wv::process_failed_kind* into) override {
        *into = kind;
        return S_OK;
    }
    wv::process_failed_kind kind;
};

class fake_web_message_args final : public fake<wv::ICoreWebView2WebMessageReceivedEventArgs> {
public:
    fake_web_message_args(std::optional<std::wstring> from, std::optional<std::wstring> text)
        : fake{{iid}}, source{std::move(from)}, message{std::move(text)} {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* into) override { return hand_out(source, into); }
    // A message that is not a string fails here, as with the runtime.
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* into) override {
        if (!message) {
            *into = nullptr;
            return E_INVALIDARG;
        }
        return hand_out(message, into);
    }
    std::optional<std::wstring> source;
    std::optional<std::wstring> message;
};

class fake_request final : public fake<wv::ICoreWebView2WebResourceRequest> {
public:
    fake_request(std::wstring to, std::wstring with) : fake{{iid}}, uri{std::move(to)}, method{std::move(with)} {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* into) override { return hand_out(uri, into); }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* into) override { return hand_out(method, into); }
    std::wstring uri;
    std::wstring method;
};

// What the environment was asked to make, with the body read back out of its stream.
class fake_response final : public fake<wv::ICoreWebView2WebResourceResponse> {
public:
    fake_response() : fake{{iid}} {}
    int status = 0;
    std::wstring reason;
    std::wstring headers;
    std::string body;
};

class fake_resource_args final : public fake<wv::ICoreWebView2WebResourceRequestedEventArgs> {
public:
    fake_resource_args(std::wstring uri, std::wstring method) : fake{{iid}}, request{std::move(uri), std::move(method)} {}
    HRESULT STDMETHODCALLTYPE get_Request(wv::ICoreWebView2WebResourceRequest** into) override {
        request.AddRef();
        *into = &request;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(wv::ICoreWebView2WebResourceResponse* response) override {
        given = static_cast<fake_response*>(response);
        return S_OK;
    }
    fake_request request;
    fake_response* given = nullptr;
};

// The controller of one view: where the backend put it and whether it closed it.
class fake_controller final : public fake<wv::ICoreWebView2Controller> {
public:
    explicit fake_controller(wv::ICoreWebView2* of) : fake{{iid}}, view{of} {}
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
        visible = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(wv::bounds area) override {
        bounds.push_back(area);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(wv::move_focus_reason) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        ++closed;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(wv::ICoreWebView2** into) override {
        view->AddRef();
        *into = view;
        return S_OK;
    }
    wv::ICoreWebView2* view;
    bool visible = false;
    std::vector<RECT> bounds;
    int closed = 0;
};

// The environment: it makes the web resource responses the backend asks for, and, when given a
// controller, hands it to the backend at once (with `controller_result`), as if on the parent window.
class fake_environment final : public fake<wv::ICoreWebView2Environment> {
public:
    fake_environment() : fake{{iid}} {}
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND window, wv::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        if (!controller) return E_NOTIMPL;
        parent = window;
        return handler->Invoke(controller_result, SUCCEEDED(controller_result) ? controller : nullptr);
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        wv::ICoreWebView2WebResourceResponse** into) override {
        auto& made = responses.emplace_back(std::make_unique<fake_response>());
        made->status = status;
        made->reason = reason ? reason : L"";
        made->headers = headers ? headers : L"";
        char buffer[4096];
        ULONG read = 0;
        while (content && SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0) made->body.append(buffer, read);
        *into = made.get();
        made->AddRef();
        return S_OK;
    }
    std::vector<std::unique_ptr<fake_response>> responses;
    fake_controller* controller = nullptr;
    HRESULT controller_result = S_OK;
    HWND parent = nullptr;
};

// Every setting the backend puts, by name; a runtime too old for the third settings interface
// does not answer to it.
class fake_settings final : public fake<wv::ICoreWebView2Settings3> {
public:
    explicit fake_settings(bool third_interface = true)
        : fake{third_interface ? std::initializer_list<GUID>{wv::ICoreWebView2Settings::iid, wv::ICoreWebView2Settings2::iid, iid}
                               : std::initializer_list<GUID>{wv::ICoreWebView2Settings::iid}} {}
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override { return put("IsScriptEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override { return put("IsWebMessageEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override { return put("IsStatusBarEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override { return put("AreDevToolsEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override { return put("AreDefaultContextMenusEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override { return put("AreHostObjectsAllowed", value); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override { return put("IsZoomControlEnabled", value); }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override { return put("AreBrowserAcceleratorKeysEnabled", value); }

    std::map<std::string, bool> values;

private:
    HRESULT put(const std::string& name, BOOL value) {
        values[name] = value != FALSE;
        return S_OK;
    }
};

// One message the view was given for its top document, and the thread that gave it.
struct posted_message {
    std::wstring text;
    std::thread::id thread;
};

// The view: its settings, what was added to it, the handlers it was given (for the test to raise
// its events through), and the messages posted to its page. `source` is its top document.
class fake_web_view final : public fake<wv::ICoreWebView2_4> {
public:
    explicit fake_web_view(bool download_interface = true)
        : fake{download_interface ? std::initializer_list<GUID>{wv::ICoreWebView2::iid, wv::ICoreWebView2_2::iid, wv::ICoreWebView2_3::iid, iid}
                                  : std::initializer_list<GUID>{wv::ICoreWebView2::iid}} {}

    HRESULT STDMETHODCALLTYPE get_Settings(wv::ICoreWebView2Settings** into) override {
        settings.AddRef();
        *into = &settings;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* into) override { return hand_out(source, into); }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        navigated.emplace_back(uri);
        if (on_navigate) on_navigate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(wv::ICoreWebView2NavigationStartingEventHandler* handler, wv::event_token* token) override {
        return keep(navigation_starting, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(wv::ICoreWebView2NavigationStartingEventHandler* handler, wv::event_token* token) override {
        return keep(frame_navigation_starting, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(wv::ICoreWebView2ProcessFailedEventHandler* handler, wv::event_token* token) override {
        return keep(process_failed, handler, token);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, wv::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
        scripts.emplace_back(script);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
        posted.push_back({message, std::this_thread::get_id()});
        if (on_post) on_post();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(wv::ICoreWebView2WebMessageReceivedEventHandler* handler, wv::event_token* token) override {
        return keep(web_message_received, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(wv::ICoreWebView2NewWindowRequestedEventHandler* handler, wv::event_token* token) override {
        return keep(new_window_requested, handler, token);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(wv::ICoreWebView2WebResourceRequestedEventHandler* handler, wv::event_token* token) override {
        return keep(web_resource_requested, handler, token);
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, wv::web_resource_context context) override {
        filters.emplace_back(uri, context);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(wv::ICoreWebView2DownloadStartingEventHandler* handler, wv::event_token* token) override {
        return keep(download_starting, handler, token);
    }

    // What a test does when the backend navigates the view or posts to its page (on the UI thread).
    std::function<void()> on_navigate;
    std::function<void()> on_post;

    fake_settings settings;
    std::optional<std::wstring> source = L"https://rarezaru.localhost/index.html";
    std::vector<std::wstring> navigated;
    std::vector<std::wstring> scripts;
    std::vector<std::pair<std::wstring, wv::web_resource_context>> filters;
    std::vector<posted_message> posted;
    std::vector<ComPtr<wv::ICoreWebView2NavigationStartingEventHandler>> navigation_starting;
    std::vector<ComPtr<wv::ICoreWebView2NavigationStartingEventHandler>> frame_navigation_starting;
    std::vector<ComPtr<wv::ICoreWebView2ProcessFailedEventHandler>> process_failed;
    std::vector<ComPtr<wv::ICoreWebView2WebMessageReceivedEventHandler>> web_message_received;
    std::vector<ComPtr<wv::ICoreWebView2NewWindowRequestedEventHandler>> new_window_requested;
    std::vector<ComPtr<wv::ICoreWebView2WebResourceRequestedEventHandler>> web_resource_requested;
    std::vector<ComPtr<wv::ICoreWebView2DownloadStartingEventHandler>> download_starting;

private:
    template <class Handler>
    HRESULT keep(std::vector<ComPtr<Handler>>& into, Handler* handler, wv::event_token* token) {
        into.emplace_back(handler);
        token->value = static_cast<std::int64_t>(into.size());
        return S_OK;
    }
};

}  // namespace rarezaru::test::windows
