#include "shell/linux/asset_scheme.hpp"

#include "shell/linux/gobject_ptr.hpp"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace rarezaru::shell::gtk {
namespace {

// GBytes borrows the string's storage, so the string lives on the heap until the last reference
// deletes it. The data pointer is taken after the move because a short string keeps its characters
// inside the object.
GBytes* bytes_of(std::string text) {
    auto* owned = new std::string(std::move(text));
    return g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

// WebKit ignores Content-Encoding on scheme responses, so the handler sends the plain bytes. The
// type goes into the header map as well: with nosniff, a type set only on the response object
// makes WebKit refuse the style sheet.
void respond(WebKitURISchemeRequest* request, asset_answer answer, const std::string& policy) {
    const auto size = static_cast<gint64>(answer.body.size());
    GBytes* bytes = bytes_of(std::move(answer.body));
    const auto stream = gobject_ptr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);

    const auto response = gobject_ptr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
    const std::string type(answer.mime_type);
    const std::string reason(answer.reason);
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), reason.c_str());
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : asset_answer_headers(answer, policy)) {
        soup_message_headers_append(headers, std::string(name).c_str(), std::string(value).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& server = *static_cast<const asset_server*>(data);
    const char* path = is_app_uri(webkit_uri_scheme_request_get_uri(request)) ? webkit_uri_scheme_request_get_path(request) : nullptr;
    // Nothing outside the app origin is served: no path names an asset there.
    respond(request, path ? answer_asset_path(server.assets, path) : plain_text_answer(404, "Not Found", "not found"),
            server.content_security_policy);
}

}  // namespace

bool is_app_uri(const char* uri) {
    if (!uri) return false;
    const std::string_view text(uri);
    const std::string_view origin(app_origin);
    return text.starts_with(origin) && text.size() > origin.size() && text[origin.size()] == '/';
}

void serve_assets(WebKitWebContext* context, const asset_server& server) {
    // WebKit keeps only the address of `server` and hands it to on_request each time, so the
    // object must outlive the context's use of the scheme. No destroy function is given, so
    // ownership stays with the caller.
    webkit_web_context_register_uri_scheme(context, app_scheme, on_request, const_cast<asset_server*>(&server), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Pages of a scheme registered as secure are treated like https ones, for instance regarding
    // mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

}  // namespace rarezaru::shell::gtk
