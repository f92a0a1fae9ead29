#include "commands/local_client.hpp"

#include "http/curl.hpp"

#include <cstddef>
#include <utility>

namespace rarezaru::commands {
namespace {

bool is_success_status(long status) { return status >= 200 && status <= 299; }

struct url_cleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct text_cleanup {
    void operator()(char* text) const { curl_free(text); }
};

// The URL as libcurl will read it must name the loopback address: the port is lockfile text that
// this program does not control, and text such as "1@example.org" there would otherwise move the
// request (and the credentials) to another host.
std::optional<std::string> loopback_problem(const std::string& url) {
    std::unique_ptr<CURLU, url_cleanup> parsed{curl_url()};
    if (!parsed) return curl_easy_strerror(CURLE_OUT_OF_MEMORY);
    if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS);
        code != CURLUE_OK) {
        return curl_url_strerror(code);
    }
    char* host_text = nullptr;
    if (const CURLUcode code = curl_url_get(parsed.get(), CURLUPART_HOST, &host_text, 0); code != CURLUE_OK) {
        return curl_url_strerror(code);
    }
    const std::unique_ptr<char, text_cleanup> host{host_text};
    if (std::string_view(host.get()) != "127.0.0.1") return curl_url_strerror(CURLUE_BAD_HOSTNAME);
    return std::nullopt;
}

struct body_sink {
    CURL* curl = nullptr;
    std::string body;
    std::size_t received = 0;
    bool too_large = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<body_sink*>(user);
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    // A body sent without a declared length is stopped here once it passes the limit.
    if (!http::fits(sink->received, size * count, response_body_limit)) {
        sink->too_large = true;
        return 0;
    }
    sink->received += size * count;
    // A failed status is reported by its code alone, so its body is not kept; it is still read to
    // its end, so that the connection stays fit for the next request (the client API answers 404
    // for a phase that has not begun, poll after poll).
    if (is_success_status(status)) sink->body.append(data, size * count);
    return size * count;
}

}  // namespace

std::string response_too_large_text() {
    return "error decoding response body: larger than " + std::to_string(response_body_limit / (1024 * 1024)) + " MiB";
}

void local_client::handle_cleanup::operator()(void* handle) const { http::handle_cleanup{}(static_cast<CURL*>(handle)); }

std::variant<local_client, client_failure> local_client::make(std::chrono::milliseconds time_limit,
                                                              std::string_view root_certificate_pem) {
    auto made = http::make_handle();
    if (auto* failure = std::get_if<std::string>(&made)) return client_failure{std::move(*failure)};
    handle_ptr handle{std::get<http::handle_ptr>(made).release()};

    curl_blob root{const_cast<char*>(root_certificate_pem.data()), root_certificate_pem.size(), CURL_BLOB_COPY};
    http::options set{static_cast<CURL*>(handle.get())};
    set.set(CURLOPT_CAINFO_BLOB, &root)
        // The distribution's build names a folder of system roots; left set, every one of them would
        // be trusted beside the game's root.
        .set(CURLOPT_CAPATH, static_cast<const char*>(nullptr))
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 0L)
        // The handle is kept between requests; without this, a new connection could resume an
        // earlier TLS session and skip the certificate. Each new connection checks the server's
        // chain afresh.
        .set(CURLOPT_SSL_SESSIONID_CACHE, 0L)
        // The target is always this machine's loopback address; through a proxy it would be the proxy's.
        .set(CURLOPT_NOPROXY, "*")
        .set(CURLOPT_PATH_AS_IS, 1L)
        .set(CURLOPT_WRITEFUNCTION, &collect_body);
    http::set_limits(set, time_limit, response_body_limit);
    if (set.code() != CURLE_OK) return client_failure{curl_easy_strerror(set.code())};
    return local_client{std::move(handle)};
}

fetch_outcome local_client::get(const std::string& url, const std::optional<basic_credentials>& auth) {
    if (auto problem = loopback_problem(url)) return client_failure{std::move(*problem)};
    CURL* curl = static_cast<CURL*>(handle_.get());
    ended_cleanly_ = false;

    char error_buffer[CURL_ERROR_SIZE] = {};
    body_sink sink{curl, {}};
    http::options set{curl};
    set.set(CURLOPT_ERRORBUFFER, error_buffer).set(CURLOPT_WRITEDATA, &sink).set(CURLOPT_URL, url.c_str());
    if (auth) {
        // libcurl builds the Authorization header itself, so the password exists only inside the
        // handle; verbose output and debug callbacks, which would show headers, are never enabled.
        const std::string user(auth->user);
        const std::string password(auth->password);
        set.set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC))
            .set(CURLOPT_USERNAME, user.c_str())
            .set(CURLOPT_PASSWORD, password.c_str());
    }
    CURLcode code = set.code();
    if (code == CURLE_OK) code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    // The handle outlives the request: a request without credentials after this one must send none,
    // and the password must not wait in an idle handle. A handle whose credentials could not be
    // cleared is not used again.
    const bool credentials_cleared = !auth || (curl_easy_setopt(curl, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) == CURLE_OK &&
                                               curl_easy_setopt(curl, CURLOPT_PASSWORD, static_cast<const char*>(nullptr)) == CURLE_OK);
    ended_cleanly_ = code == CURLE_OK && credentials_cleared;

    if (status != 0 && !is_success_status(status)) return http_response{status, {}};
    if (code == CURLE_FILESIZE_EXCEEDED || sink.too_large) return client_failure{response_too_large_text()};
    if (code != CURLE_OK) return client_failure{http::describe(code, error_buffer)};
    return http_response{status, std::move(sink.body)};
}

fetch_outcome local_client::put_json(const std::string& url, std::string_view json_body,
                                    const std::optional<basic_credentials>& auth) {
    CURL* curl = static_cast<CURL*>(handle_.get());
    // No "Expect: 100-continue" wait: the body is small and the server is on this machine.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (headers) headers = curl_slist_append(headers, "Expect:");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned_headers{headers, &curl_slist_free_all};
    if (!headers) return client_failure{curl_easy_strerror(CURLE_OUT_OF_MEMORY)};
    http::options set{curl};
    set.set(CURLOPT_POSTFIELDS, json_body.data())
        .set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()))
        .set(CURLOPT_CUSTOMREQUEST, "PUT")
        .set(CURLOPT_HTTPHEADER, headers);
    fetch_outcome outcome = set.code() == CURLE_OK ? get(url, auth) : client_failure{curl_easy_strerror(set.code())};
    // Back to a plain GET without a body or these headers; a handle that cannot be is not used again.
    http::options reset{curl};
    reset.set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr))
        .set(CURLOPT_HTTPGET, 1L)
        .set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr))
        .set(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    if (set.code() != CURLE_OK || reset.code() != CURLE_OK) ended_cleanly_ = false;
    return outcome;
}

}  // namespace rarezaru::commands
