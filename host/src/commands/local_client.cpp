/*
 * Runs one HTTP request at a time over a single kept handle and sorts each reply into a response
 * or a failure. After make has built the handle, get and put_json take the same path: check the
 * URL, transfer, record how the transfer ended, then let outcome_of choose the result.
 */
#include "commands/local_client.hpp"

#include "http/curl.hpp"

#include <utility>

namespace rarezaru::commands {

std::string response_too_large_text() {
    // Whole-number division: 4 * 1024 * 1024 bytes reads as "4 MiB", and a limit between two whole
    // MiB would be rounded down.
    return "error decoding response body: larger than " + std::to_string(response_body_limit / (1024 * 1024)) + " MiB";
}

void local_client::handle_cleanup::operator()(void* handle) const { http::handle_cleanup{}(handle); }

std::variant<local_client, client_failure> local_client::make(std::chrono::milliseconds time_limit,
                                                              std::string_view root_certificate_pem) {
    auto made = http::make_loopback_handle(time_limit, root_certificate_pem, response_body_limit);
    if (auto* failure = std::get_if<std::string>(&made)) return client_failure{std::move(*failure)};
    // release() gives the handle up without freeing it, so exactly one owner remains, whose
    // handle_cleanup forwards to the http deleter.
    return local_client{handle_ptr{std::get<http::handle_ptr>(made).release()}};
}

namespace {

std::optional<http::loopback_credentials> credentials_of(const std::optional<basic_credentials>& auth) {
    if (!auth) return std::nullopt;
    return http::loopback_credentials{auth->user, auth->password};
}

fetch_outcome outcome_of(http::loopback_reply reply) {
    // The status is tested first, so a 404 with an oversized or broken-off body is still reported
    // as a 404. Status 0 goes on to the failure checks.
    if (reply.status != 0 && !(reply.status >= 200 && reply.status <= 299)) return http_response{reply.status, {}};
    if (reply.too_large) return client_failure{response_too_large_text()};
    if (reply.failure) return client_failure{std::move(*reply.failure)};
    return http_response{reply.status, std::move(reply.body)};
}

}  // namespace

fetch_outcome local_client::get(const std::string& url, const std::optional<basic_credentials>& auth) {
    if (auto problem = http::loopback_problem(url)) return client_failure{std::move(*problem)};
    // Cleared before the transfer, so that an exception on the way cannot leave an earlier
    // request's true behind. A URL refused above leaves the flag untouched.
    ended_cleanly_ = false;
    http::loopback_reply reply = http::loopback_get(handle_.get(), url, credentials_of(auth), response_body_limit);
    ended_cleanly_ = reply.ended_cleanly;
    return outcome_of(std::move(reply));
}

fetch_outcome local_client::put_json(const std::string& url, std::string_view json_body,
                                    const std::optional<basic_credentials>& auth) {
    if (auto problem = http::loopback_problem(url)) return client_failure{std::move(*problem)};
    ended_cleanly_ = false;
    http::loopback_reply reply =
        http::loopback_put_json(handle_.get(), url, json_body, credentials_of(auth), response_body_limit);
    ended_cleanly_ = reply.ended_cleanly;
    return outcome_of(std::move(reply));
}

}  // namespace rarezaru::commands
