/*
 * Performs HTTPS GETs one at a time on a single libcurl handle and turns each outcome into an
 * http_answer. get sets the options anew for each call and gives the callbacks a transfer record
 * from its own stack; they gather the headers and body there and can end the transfer early.
 * Afterwards the flags in that record tell apart endings for which libcurl reports the same code.
 * Calls on one getter must not overlap, because they share the handle.
 */
#include "https_get.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace rarezaru::collect {
namespace {

// A match timeline is a few MB; anything far larger is no answer of this interface.
constexpr std::size_t body_limit = 64u * 1024 * 1024;

// Points into the running get call, so it is valid only until that call returns. A fresh one for
// each call starts the flags and the count from zero.
struct transfer {
    http_answer* answer;
    const std::function<bool()>* cut_short;
    bool too_large = false;
    int requests_ready = 0;  // times libcurl was about to send the request
    bool resend_refused = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* into = static_cast<transfer*>(user);
    // Checked before appending, so the body never grows past the limit: exactly 64 MiB is
    // accepted, one byte more is not. libcurl decompresses before this callback, so the limit
    // applies to the unpacked size.
    if (into->answer->body.size() + size * count > body_limit) {
        into->too_large = true;
        // Returning less than was handed over makes libcurl fail the transfer; too_large lets get
        // name the real cause.
        return 0;
    }
    into->answer->body.append(data, size * count);
    return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* into = static_cast<transfer*>(user);
    std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        // Lower-case names let callers look a header up however the server spelled it.
        // "Retry-After: 5" is stored as "retry-after" with the value "5", and a repeated header
        // keeps its last value.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        into->answer->headers[name] = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    } else if (line.rfind("HTTP/", 0) == 0) {
        into->answer->headers.clear();  // a new status line (after a 100 Continue, say)
    }
    return size * count;
}

// libcurl sends a request again by itself when a reused connection turns out to have died, outside
// the caller's pacing and count. The second send is refused here, so that the caller's own retry
// rule, which is paced and counted, asks again.
int on_request_ready(void* user, char*, char*, int, int) {
    auto* into = static_cast<transfer*>(user);
    if (++into->requests_ready == 1) return CURL_PREREQFUNC_OK;
    into->resend_refused = true;
    return CURL_PREREQFUNC_ABORT;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. libcurl also
    // calls this while no data arrives, so a stop need not wait for the server.
    return (*static_cast<transfer*>(user)->cut_short)() ? 1 : 0;
}

}  // namespace

https_getter::https_getter(std::optional<std::string> root_file) : root_file_(std::move(root_file)) {
    // The static runs the global setup once per process, on the first construction, and keeps its
    // result, so after a failed setup every later construction throws too.
    static const CURLcode setup = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (setup != CURLE_OK) throw std::runtime_error(curl_easy_strerror(setup));
    handle_ = curl_easy_init();
    if (handle_ == nullptr) throw std::runtime_error("cannot start an HTTPS client");
}

https_getter::~https_getter() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

http_answer https_getter::get(const std::string& url, const std::string& key, const std::function<bool()>& cut_short) {
    CURL* curl = static_cast<CURL*>(handle_);
    // Clears the options of the previous call, including pointers into its finished stack frame,
    // but keeps open connections for reuse.
    curl_easy_reset(curl);
    http_answer answer;
    transfer state{&answer, &cut_short};
    char error_text[CURL_ERROR_SIZE] = {0};
    const std::string key_header = "X-Riot-Token: " + key;
    // libcurl copies the text into the list but not the list into the handle, so the list must
    // live until the transfer is over.
    curl_slist* headers = curl_slist_append(nullptr, key_header.c_str());
    headers = curl_slist_append(headers, "Accept: application/json");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect would carry the key elsewhere
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Clearing CAPATH drops any default certificate directory, leaving the given file as the
    // source of roots. The "*" bypasses any proxy set in the environment.
    if (root_file_) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, root_file_->c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // Covers the whole transfer, the 20 seconds allowed for connecting included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // Progress reports are off by default, and without this line on_progress, and so cut_short,
    // would not be asked.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &on_request_ready);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &state);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        // A failed transfer may have left a status and part of a body; clearing them keeps a
        // fragment from passing for an answer.
        answer.status = 0;
        answer.body.clear();
        // A refused resend ends with the same code as a stop, so the flag separates them: the
        // first is a fault to retry, the second is not.
        answer.stopped = code == CURLE_ABORTED_BY_CALLBACK && !state.resend_refused;
        // The causes noted by the callbacks come first, because libcurl's own text would name only
        // a write error or an abort.
        answer.transport_error = state.too_large        ? "answer larger than 64 MiB"
                                 : state.resend_refused ? "the connection closed before an answer"
                                 : error_text[0] != '\0' ? std::string(error_text)
                                                         : std::string(curl_easy_strerror(code));
        return answer;
    }
    // HTTP errors such as 404 or 429 arrive here too, with their headers and body, since libcurl
    // counts them as completed transfers.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace rarezaru::collect
