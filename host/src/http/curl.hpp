#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The host's one wrapper of libcurl: its global set-up, the transfers the game's connectors and the
// update download make, the limits every transfer has, and the text of a failure. Every libcurl call
// of the host is made in curl.cpp; nothing of libcurl shows here.
namespace rarezaru::http {

struct handle_cleanup {
    void operator()(void* handle) const;
};
// A libcurl handle, kept between requests so that its connection is reused.
using handle_ptr = std::unique_ptr<void, handle_cleanup>;

// A handle for GET requests to the game's loopback APIs: it trusts exactly the one root given as
// PEM text, checks the server's chain against it on every new connection but not the name in its
// certificate (the server is always 127.0.0.1), goes through no proxy and sends the path as given.
// Every request is done within `time_limit` and reads at most `size_limit` bytes of body. libcurl's
// failure text when the handle cannot be made.
std::variant<handle_ptr, std::string> make_loopback_handle(std::chrono::milliseconds time_limit,
                                                           std::string_view root_certificate_pem, std::size_t size_limit);

// Nothing when `url`, read as libcurl will read it, names the loopback address 127.0.0.1; otherwise
// libcurl's text of what is wrong with it.
std::optional<std::string> loopback_problem(const std::string& url);

struct loopback_credentials {
    std::string_view user;
    std::string_view password;
};

struct loopback_reply {
    long status = 0;                     // 0 when no response came
    std::string body;                    // kept for a 2xx status only
    bool too_large = false;              // the body passed the size limit
    std::optional<std::string> failure;  // why the transfer failed
    bool ended_cleanly = false;          // the handle is fit to carry another request
};

// One GET on a handle of make_loopback_handle, with HTTP basic authentication when credentials are
// given; they stay in the handle only while the request runs. A failed status's body is read to its
// end but not kept, so that the connection stays fit for the next request. `size_limit` is the
// handle's, for a body sent without a declared length.
loopback_reply loopback_get(void* handle, const std::string& url, const std::optional<loopback_credentials>& credentials,
                            std::size_t size_limit);

// One PUT of a JSON body on a handle of make_loopback_handle, answered as loopback_get answers; the
// handle is a plain GET handle again afterwards.
loopback_reply loopback_put_json(void* handle, const std::string& url, std::string_view json_body,
                                 const std::optional<loopback_credentials>& credentials, std::size_t size_limit);

struct download_request {
    const std::string& url;
    std::string_view root_certificate_pem;  // the one root to trust; empty for the system's trust store
    std::chrono::milliseconds time_limit;   // the whole request, from connecting to the last byte
    std::chrono::seconds stall_limit;       // slower than 1 KiB/s for this long fails
    std::size_t size_limit;                 // bytes of body
    const std::atomic<bool>* cancelled;     // ends the transfer once true; may be null
};

struct download_handlers {
    // Once, when the final response's headers are in (or, for an empty body, when it ends), with
    // the length it declared.
    std::function<void(std::optional<std::uint64_t>)> started;
    // Each piece of the body as it arrives; false stops the download.
    std::function<bool(std::string_view)> received;
};

enum class download_end { finished, too_large, refused, cancelled, failed };

struct download_outcome {
    download_end end = download_end::failed;
    std::string failure;  // libcurl's text, for download_end::failed
};

// One HTTPS GET (redirects too, at most five, HTTPS only) whose server must chain to a trusted root
// and be named in its certificate; any status outside 2xx fails.
download_outcome download(const download_request& request, const download_handlers& handlers);

}  // namespace rarezaru::http
