#include "shell/windows/web_view.hpp"

#include "platform/system_text_windows.hpp"
#include "shell/windows/app_origin.hpp"
#include "shell/windows/com_callback.hpp"
#include "shell/windows/injected_script.hpp"
#include "shell/windows/page_messages.hpp"

#include <shlwapi.h>

#include <climits>
#include <exception>
#include <string_view>
#include <utility>

namespace rarezaru::shell::windows {
namespace {

using Microsoft::WRL::ComPtr;
using namespace webview2;

// A text the web view handed over (CoTaskMemAlloc'd), read in place (a message can be long) and
// freed with this.
class handed_text {
public:
    handed_text() = default;
    handed_text(const handed_text&) = delete;
    handed_text& operator=(const handed_text&) = delete;
    ~handed_text() { ::CoTaskMemFree(text_); }
    LPWSTR* receive() { return &text_; }
    [[nodiscard]] std::optional<std::wstring_view> view() const {
        if (!text_) return std::nullopt;
        return std::wstring_view(text_);
    }

private:
    LPWSTR text_ = nullptr;
};

// A text the web view hands over, copied; nothing when the call failed.
template <class Getter>
std::optional<std::wstring> take_string(Getter&& get) {
    handed_text handed;
    if (FAILED(get(handed.receive()))) return std::nullopt;
    const auto text = handed.view();
    return text ? std::optional<std::wstring>(*text) : std::nullopt;
}

// Each answer of a bridge call goes back to the page as one message under the call's number.
class page_reply_channel final : public reply_channel {
public:
    page_reply_channel(std::shared_ptr<page_link> link, std::uint64_t id, page_link::audience to)
        : link_{std::move(link)}, id_{id}, to_{to} {}

    void deliver(bool ok, std::string text) override {
        // The bridge answers in UTF-8 (its values are dumped with replacement), so the conversion
        // holds; were it ever to fail, the page still gets an answer rather than waiting forever.
        auto message = platform::windows::wide_from_utf8(reply_message(id_, ok, text));
        if (!message) message = platform::windows::wide_from_utf8(reply_message(id_, false, "invalid reply from the host"));
        link_->send(std::move(*message), to_);
    }

private:
    std::shared_ptr<page_link> link_;
    std::uint64_t id_;
    page_link::audience to_;
};

reply reply_to(const std::shared_ptr<page_link>& link, std::uint64_t id, page_link::audience to) {
    return reply{std::make_unique<page_reply_channel>(link, id, to)};
}


}  // namespace

view_settings settings_for_this_build() {
#ifdef RAREZARU_AUTOMATION
    // A test build lets a developer inspect the page.
    return {.dev_tools = true, .default_context_menus = true, .browser_accelerator_keys = true};
#else
    return {};
#endif
}

HRESULT apply_settings(ICoreWebView2Settings* settings, const view_settings& wanted) {
    const HRESULT results[] = {
        settings->put_IsScriptEnabled(TRUE),
        settings->put_IsWebMessageEnabled(TRUE),
        settings->put_IsStatusBarEnabled(FALSE),
        settings->put_IsZoomControlEnabled(FALSE),
        settings->put_AreHostObjectsAllowed(FALSE),
        settings->put_AreDevToolsEnabled(wanted.dev_tools ? TRUE : FALSE),
        settings->put_AreDefaultContextMenusEnabled(wanted.default_context_menus ? TRUE : FALSE),
    };
    for (const HRESULT result : results) {
        if (FAILED(result)) return result;
    }
    ComPtr<ICoreWebView2Settings3> keys;
    if (SUCCEEDED(settings->QueryInterface(ICoreWebView2Settings3::iid, reinterpret_cast<void**>(keys.GetAddressOf())))) {
        return keys->put_AreBrowserAcceleratorKeysEnabled(wanted.browser_accelerator_keys ? TRUE : FALSE);
    }
    return S_OK;
}

void page_link::attach(ICoreWebView2* view) { view_ = view; }

void page_link::detach() { view_.Reset(); }

void page_link::send(std::wstring message, audience to) {
    post_([self = shared_from_this(), message = std::move(message), to] { self->deliver(message, to); });
}

void page_link::deliver(const std::wstring& message, audience to) {
    if (!view_) return;
    if (to == audience::app_document) {
        // The top document may have moved on since the call was made; only the app's own hears.
        const auto source = take_string([this](LPWSTR* uri) { return view_->get_Source(uri); });
        if (!source || !is_app_uri(*source)) return;
    }
    view_->PostWebMessageAsString(message.c_str());
}

void send_event(page_link& link, std::uint64_t channel, const nlohmann::json& payload) {
    // Dumped with replacement, the payload is valid UTF-8 whatever strings it holds.
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto message = platform::windows::wide_from_utf8(event_message(channel, text))) {
        link.send(std::move(*message), page_link::audience::app_document);
    }
}

std::string foreign_sender_text() { return "the bridge answers only the application's own page"; }

std::optional<std::string> process_failure_description(process_failed_kind kind) {
    switch (kind) {
    case process_failed_browser_process_exited:
        return "the web view's browser process ended";
    case process_failed_render_process_exited:
        return "the web view's process crashed";
    default:
        return std::nullopt;
    }
}

HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
    const auto uri = take_string([args](LPWSTR* text) { return args->get_Uri(text); });
    if (!uri || !navigation_allowed(*uri)) return args->put_Cancel(TRUE);
    return S_OK;
}

HRESULT on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // Handled without a window given: the page's window.open gets nothing and no window opens.
    return args->put_Handled(TRUE);
}

HRESULT on_download_starting(ICoreWebView2DownloadStartingEventArgs* args) {
    // Handled as well, so the runtime shows no download box for the cancelled download.
    const HRESULT cancelled = args->put_Cancel(TRUE);
    const HRESULT handled = args->put_Handled(TRUE);
    return FAILED(cancelled) ? cancelled : handled;
}

HRESULT on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2Environment* environment,
                                  const asset_server& server) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.GetAddressOf())) || !request) return E_FAIL;
    const auto uri = take_string([&request](LPWSTR* text) { return request->get_Uri(text); });
    const auto method = take_string([&request](LPWSTR* text) { return request->get_Method(text); });
    if (!uri || !method) return E_FAIL;
    const auto answer = answer_asset_request(server, *method, *uri);
    if (!answer) return S_OK;
    if (answer->body.size() > UINT_MAX) return E_OUTOFMEMORY;
    ComPtr<IStream> content;
    content.Attach(::SHCreateMemStream(reinterpret_cast<const BYTE*>(answer->body.data()), static_cast<UINT>(answer->body.size())));
    if (!content) return E_OUTOFMEMORY;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment->CreateWebResourceResponse(content.Get(), answer->status, answer->reason.c_str(),
                                                                answer->headers.c_str(), response.GetAddressOf());
    if (FAILED(made)) return made;
    return args->put_Response(response.Get());
}

HRESULT on_web_message_received(ICoreWebView2WebMessageReceivedEventArgs* args, bridge& calls, const std::shared_ptr<page_link>& link) {
    // This event carries the top document's messages only (a frame's would come to the frame's
    // own event, which the backend never listens to); its source says which document sent it.
    const auto source = take_string([args](LPWSTR* uri) { return args->get_Source(uri); });
    const bool from_app = source && is_app_uri(*source);
    // A message that is not text, or has no call number, cannot be answered: it is dropped.
    handed_text handed;
    const HRESULT got = args->TryGetWebMessageAsString(handed.receive());
    const auto message = SUCCEEDED(got) ? handed.view() : std::nullopt;
    const auto call = message ? read_call_message(*message) : std::nullopt;
    if (!call) return S_OK;
    if (!from_app) {
        // Refused before the request is read.
        reply_to(link, call->id, page_link::audience::any_document).reject(foreign_sender_text());
        return S_OK;
    }
    const reply answer = reply_to(link, call->id, page_link::audience::app_document);
    // Its length in UTF-16 units first: its UTF-8 form is never shorter, so a request already over
    // the cap here is refused before it is converted.
    if (call->request.size() > max_request_bytes) {
        answer.reject(invalid_call_text());
        return S_OK;
    }
    const auto text = platform::windows::utf8_from_wide(call->request);
    if (!text) {
        answer.reject(invalid_call_text());
        return S_OK;
    }
    try {
        calls.handle(*text, answer);
    } catch (const std::exception&) {
        // The call's reply, if still unanswered, rejects when it is dropped; the host keeps running.
    }
    return S_OK;
}

HRESULT set_up_web_view(ICoreWebView2* view, ICoreWebView2Environment* environment, const view_wiring& wiring) {
    ComPtr<ICoreWebView2Settings> settings;
    HRESULT result = view->get_Settings(settings.GetAddressOf());
    if (SUCCEEDED(result) && settings) result = apply_settings(settings.Get(), wiring.settings);
    if (FAILED(result)) return result;
    // The script's completion (its id, for removing it) is of no use: it stays for the view's life.
    if (FAILED(result = view->AddScriptToExecuteOnDocumentCreated(page_bridge_script, nullptr))) return result;

    event_token token{};
    const std::wstring app_requests = std::wstring(app_origin) + L"/*";
    if (FAILED(result = view->AddWebResourceRequestedFilter(app_requests.c_str(), web_resource_context_all))) return result;
    result = with_callback<ICoreWebView2WebResourceRequestedEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*)>(
            [environment, &server = wiring.server](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                return on_web_resource_requested(args, environment, server);
            }),
        [&](auto* handler) { return view->add_WebResourceRequested(handler, &token); });
    if (FAILED(result)) return result;

    using navigation_function = std::function<HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)>;
    const navigation_function navigation = [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return on_navigation_starting(args);
    };
    result = with_callback<ICoreWebView2NavigationStartingEventHandler>(navigation, [&](auto* handler) {
        return view->add_NavigationStarting(handler, &token);
    });
    if (FAILED(result)) return result;
    result = with_callback<ICoreWebView2NavigationStartingEventHandler>(navigation, [&](auto* handler) {
        return view->add_FrameNavigationStarting(handler, &token);
    });
    if (FAILED(result)) return result;

    result = with_callback<ICoreWebView2NewWindowRequestedEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*)>(
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return on_new_window_requested(args); }),
        [&](auto* handler) { return view->add_NewWindowRequested(handler, &token); });
    if (FAILED(result)) return result;

    // Downloads are a later interface's event; a runtime without it has no downloads to refuse.
    ComPtr<ICoreWebView2_4> downloads;
    if (SUCCEEDED(view->QueryInterface(ICoreWebView2_4::iid, reinterpret_cast<void**>(downloads.GetAddressOf())))) {
        result = with_callback<ICoreWebView2DownloadStartingEventHandler>(
            std::function<HRESULT(ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*)>(
                [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) { return on_download_starting(args); }),
            [&](auto* handler) { return downloads->add_DownloadStarting(handler, &token); });
        if (FAILED(result)) return result;
    }

    result = with_callback<ICoreWebView2ProcessFailedEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*)>(
            [failed = wiring.failed](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                process_failed_kind kind{};
                if (FAILED(args->get_ProcessFailedKind(&kind))) return E_FAIL;
                if (auto description = process_failure_description(kind)) failed(std::move(*description));
                return S_OK;
            }),
        [&](auto* handler) { return view->add_ProcessFailed(handler, &token); });
    if (FAILED(result)) return result;

    wiring.link->attach(view);
    return with_callback<ICoreWebView2WebMessageReceivedEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)>(
            [&calls = wiring.calls, link = wiring.link](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                return on_web_message_received(args, calls, link);
            }),
        [&](auto* handler) { return view->add_WebMessageReceived(handler, &token); });
}

}  // namespace rarezaru::shell::windows
