#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rarezaru::commands {

struct basic_credentials {
    std::string_view user;
    std::string_view password;
};

// A response that arrived. The body is kept only for a 2xx status; any other status comes back
// with an empty body.
struct http_response {
    long status = 0;
    std::string body;
};

// The HTTP client's own description of why no response could be had (or no client built).
// It never contains the basic-auth password.
struct client_failure {
    std::string description;
};

using fetch_outcome = std::variant<http_response, client_failure>;

// A live snapshot of ten players is well under 1 MB; a body larger than this is not read on.
inline constexpr std::size_t response_body_limit = 4 * 1024 * 1024;

// The failure of a response whose body is larger than response_body_limit.
std::string response_too_large_text();

// The HTTPS client of the game's two loopback APIs. It makes one request at a time and keeps its
// connection open between them, so the next request to the same port reuses it (client_pool keeps
// clients between calls).
// It trusts exactly one root certificate (given as PEM text), validates the server's chain against it
// and does not compare the certificate's name with the host (the server is always 127.0.0.1). The time
// limit spans the whole request, from connecting until the body has been read. It sends no header of
// its own beyond Host and "Accept: */*", follows no redirect, and never goes through a proxy. It only
// talks to 127.0.0.1: a URL naming any other host is refused before anything is sent. It reads no
// more than response_body_limit bytes of a body, whether the server declares the length or not.
class local_client {
public:
    // Fails only when the client cannot be built.
    static std::variant<local_client, client_failure> make(std::chrono::milliseconds time_limit,
                                                           std::string_view root_certificate_pem);

    // One GET request, with HTTP basic authentication when credentials are given. The credentials
    // stay in the client only while the request runs.
    fetch_outcome get(const std::string& url, const std::optional<basic_credentials>& auth = std::nullopt);

    // One PUT request carrying `json_body` as application/json, otherwise as get. The client makes
    // GET requests again afterwards.
    fetch_outcome put_json(const std::string& url, std::string_view json_body, const std::optional<basic_credentials>& auth);

    // Whether the last request's transfer ran to its end without an error, so that the client (and
    // its connection) is fit to carry another request.
    [[nodiscard]] bool ended_cleanly() const { return ended_cleanly_; }

private:
    struct handle_cleanup {
        void operator()(void* handle) const;
    };
    using handle_ptr = std::unique_ptr<void, handle_cleanup>;

    explicit local_client(handle_ptr handle) : handle_(std::move(handle)) {}

    handle_ptr handle_;
    bool ended_cleanly_ = true;
};

}  // namespace rarezaru::commands
