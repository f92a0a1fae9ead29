#include "http/curl.hpp"

#include <curl/curl.h>

#include <utility>

namespace rarezaru::http {
namespace {

// libcurl's global set-up must run once per process before any handle is made. The calls come from
// worker threads, so a function-local static runs it exactly once, whichever worker arrives first;
// that holds even with a libcurl built without thread-safe initialisation.
CURLcode global_setup() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

// A new handle, made after libcurl's global set-up; libcurl's failure text when either fails.
std::variant<handle_ptr, std::string> make_handle() {
    if (const CURLcode code = global_setup(); code != CURLE_OK) return std::string(curl_easy_strerror(code));
    handle_ptr handle{curl_easy_init()};
    if (!handle) return std::string(curl_easy_strerror(CURLE_FAILED_INIT));
    return handle;
}

// Sets options on one handle in turn; once one fails, the rest are skipped and code() keeps the
// failure.
class options {
public:
    explicit options(CURL* handle) : handle_(handle) {}

    template <typename Value>
    options& set(CURLoption option, Value value) {
        if (code_ == CURLE_OK) code_ = curl_easy_setopt(handle_, option, value);
        return *this;
    }
    [[nodiscard]] CURLcode code() const { return code_; }

private:
    CURL* handle_;
    CURLcode code_ = CURLE_OK;
};

// The limits of every transfer: the whole request, from connecting to the last byte, within
// `time_limit`, with no signals (transfers run on worker threads), and no body larger than
// `size_limit`: a larger declared length ends the transfer before any of the body is read.
void set_limits(options& set, std::chrono::milliseconds time_limit, std::size_t size_limit) {
    set.set(CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()))
        .set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(size_limit))
        .set(CURLOPT_NOSIGNAL, 1L);
}

// Ends the transfer, within about a second, once `*cancelled` is true (libcurl's progress callback
// looks at it at least once a second, even while no data arrives). Nothing for a null flag.
void set_cancel_flag(options& set, const std::atomic<bool>* cancelled) {
    if (!cancelled) return;
    constexpr auto check = [](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
    };
    set.set(CURLOPT_XFERINFOFUNCTION, static_cast<curl_xferinfo_callback>(check))
        .set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled))
        .set(CURLOPT_NOPROGRESS, 0L);
}

// The system's trust store. A libcurl built for Linux knows the distribution's; on Windows, OpenSSL
// has none of its own, and libcurl reads the system's certificate store into it.
void set_system_roots([[maybe_unused]] options& set) {
#ifdef _WIN32
    set.set(CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
}

// Whether `more` bytes of body still fit under `limit` after `received`: the check a write callback
// makes for a body sent without a declared length.
constexpr bool fits(std::size_t received, std::size_t more, std::size_t limit) {
    return received <= limit && more <= limit - received;
}

// Why a transfer failed: the handle's error buffer when it says something, else the code's own text.
std::string describe(CURLcode code, const char* error_buffer) {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

bool is_success_status(long status) { return status >= 200 && status <= 299; }

struct url_cleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct text_cleanup {
    void operator()(char* text) const { curl_free(text); }
};

struct loopback_sink {
    CURL* curl = nullptr;
    std::size_t size_limit = 0;
    std::string body;
    std::size_t received = 0;
    bool too_large = false;
};

std::size_t collect_loopback_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<loopback_sink*>(user);
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    // A body sent without a declared length is stopped here once it passes the limit.
    if (!fits(sink->received, size * count, sink->size_limit)) {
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

struct download_state {
    CURL* curl = nullptr;
    const download_request* request = nullptr;
    const download_handlers* handlers = nullptr;
    std::size_t received = 0;
    bool started = false;
    bool too_large = false;
    bool refused = false;

    void start() {
        if (started) return;
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (handlers->started) {
            handlers->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
        }
    }
};

std::size_t receive_download(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<download_state*>(user);
    const std::size_t length = size * count;
    state->start();
    if (!fits(state->received, length, state->request->size_limit)) {
        state->too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!state->handlers->received(std::string_view(data, length))) {
        state->refused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    state->received += length;
    return length;
}

}  // namespace

void handle_cleanup::operator()(void* handle) const { curl_easy_cleanup(static_cast<CURL*>(handle)); }

std::variant<handle_ptr, std::string> make_loopback_handle(std::chrono::milliseconds time_limit,
                                                           std::string_view root_certificate_pem, std::size_t size_limit) {
    auto made = make_handle();
    if (std::holds_alternative<std::string>(made)) return made;
    CURL* curl = static_cast<CURL*>(std::get<handle_ptr>(made).get());

    curl_blob root{const_cast<char*>(root_certificate_pem.data()), root_certificate_pem.size(), CURL_BLOB_COPY};
    options set{curl};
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
        .set(CURLOPT_WRITEFUNCTION, &collect_loopback_body);
    set_limits(set, time_limit, size_limit);
    if (set.code() != CURLE_OK) return std::string(curl_easy_strerror(set.code()));
    return made;
}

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

loopback_reply loopback_get(void* handle, const std::string& url, const std::optional<loopback_credentials>& credentials,
                            std::size_t size_limit) {
    CURL* curl = static_cast<CURL*>(handle);
    char error_buffer[CURL_ERROR_SIZE] = {};
    loopback_sink sink{curl, size_limit, {}};
    options set{curl};
    set.set(CURLOPT_ERRORBUFFER, error_buffer).set(CURLOPT_WRITEDATA, &sink).set(CURLOPT_URL, url.c_str());
    if (credentials) {
        // libcurl builds the Authorization header itself, so the password exists only inside the
        // handle; verbose output and debug callbacks, which would show headers, are never enabled.
        const std::string user(credentials->user);
        const std::string password(credentials->password);
        set.set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC))
            .set(CURLOPT_USERNAME, user.c_str())
            .set(CURLOPT_PASSWORD, password.c_str());
    }
    CURLcode code = set.code();
    if (code == CURLE_OK) code = curl_easy_perform(curl);
    loopback_reply reply;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    // The handle outlives the request: a request without credentials after this one must send none,
    // and the password must not wait in an idle handle. A handle whose credentials could not be
    // cleared is not used again.
    const bool credentials_cleared = !credentials || (curl_easy_setopt(curl, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) == CURLE_OK &&
                                                      curl_easy_setopt(curl, CURLOPT_PASSWORD, static_cast<const char*>(nullptr)) == CURLE_OK);
    reply.ended_cleanly = code == CURLE_OK && credentials_cleared;
    reply.too_large = code == CURLE_FILESIZE_EXCEEDED || sink.too_large;
    if (code != CURLE_OK) reply.failure = describe(code, error_buffer);
    reply.body = std::move(sink.body);
    return reply;
}

loopback_reply loopback_put_json(void* handle, const std::string& url, std::string_view json_body,
                                 const std::optional<loopback_credentials>& credentials, std::size_t size_limit) {
    CURL* curl = static_cast<CURL*>(handle);
    // No "Expect: 100-continue" wait: the body is small and the server is on this machine.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (headers) headers = curl_slist_append(headers, "Expect:");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned_headers{headers, &curl_slist_free_all};
    loopback_reply reply;
    if (!headers) {
        reply.failure = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return reply;
    }
    options set{curl};
    set.set(CURLOPT_POSTFIELDS, json_body.data())
        .set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()))
        .set(CURLOPT_CUSTOMREQUEST, "PUT")
        .set(CURLOPT_HTTPHEADER, headers);
    if (set.code() == CURLE_OK) {
        reply = loopback_get(handle, url, credentials, size_limit);
    } else {
        reply.failure = curl_easy_strerror(set.code());
    }
    // Back to a plain GET without a body or these headers; a handle that cannot be is not used again.
    options reset{curl};
    reset.set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr))
        .set(CURLOPT_HTTPGET, 1L)
        .set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr))
        .set(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    if (set.code() != CURLE_OK || reset.code() != CURLE_OK) reply.ended_cleanly = false;
    return reply;
}

download_outcome download(const download_request& request, const download_handlers& handlers) {
    auto made = make_handle();
    if (auto* failure = std::get_if<std::string>(&made)) return {download_end::failed, std::move(*failure)};
    const handle_ptr handle = std::get<handle_ptr>(std::move(made));
    CURL* curl = static_cast<CURL*>(handle.get());

    download_state state{curl, &request, &handlers};
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_blob root{const_cast<char*>(request.root_certificate_pem.data()), request.root_certificate_pem.size(),
                   CURL_BLOB_COPY};
    options set{curl};
    set.set(CURLOPT_ERRORBUFFER, error_buffer)
        .set(CURLOPT_URL, request.url.c_str())
        .set(CURLOPT_PROTOCOLS_STR, "https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "https")
        .set(CURLOPT_FOLLOWLOCATION, 1L)
        .set(CURLOPT_MAXREDIRS, 5L)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_LOW_SPEED_LIMIT, 1024L)
        .set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit.count()))
        .set(CURLOPT_FAILONERROR, 1L)
        .set(CURLOPT_WRITEFUNCTION, receive_download)
        .set(CURLOPT_WRITEDATA, &state);
    if (request.root_certificate_pem.empty()) {
        set_system_roots(set);
    } else {
        set.set(CURLOPT_CAINFO_BLOB, &root);
    }
    set_limits(set, request.time_limit, request.size_limit);
    set_cancel_flag(set, request.cancelled);
    if (set.code() != CURLE_OK) return {download_end::failed, describe(set.code(), error_buffer)};

    const CURLcode code = curl_easy_perform(curl);
    if (state.too_large || code == CURLE_FILESIZE_EXCEEDED) return {download_end::too_large, {}};
    if (state.refused) return {download_end::refused, {}};
    if (code == CURLE_ABORTED_BY_CALLBACK) return {download_end::cancelled, {}};
    if (code != CURLE_OK) return {download_end::failed, describe(code, error_buffer)};
    state.start();  // an empty body never reached the write callback
    return {download_end::finished, {}};
}

}  // namespace rarezaru::http
