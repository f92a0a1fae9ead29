#include "http/curl.hpp"

namespace rarezaru::http {
namespace {

// libcurl's global set-up must run once per process before any handle is made. The calls come from
// worker threads, so a function-local static runs it exactly once, whichever worker arrives first;
// that holds even with a libcurl built without thread-safe initialisation.
CURLcode global_setup() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

}  // namespace

void handle_cleanup::operator()(CURL* handle) const { curl_easy_cleanup(handle); }

std::variant<handle_ptr, std::string> make_handle() {
    if (const CURLcode code = global_setup(); code != CURLE_OK) return std::string(curl_easy_strerror(code));
    handle_ptr handle{curl_easy_init()};
    if (!handle) return std::string(curl_easy_strerror(CURLE_FAILED_INIT));
    return handle;
}

void set_limits(options& set, std::chrono::milliseconds time_limit, std::size_t size_limit) {
    set.set(CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()))
        .set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(size_limit))
        .set(CURLOPT_NOSIGNAL, 1L);
}

void set_cancel_flag(options& set, const std::atomic<bool>* cancelled) {
    if (!cancelled) return;
    constexpr auto check = [](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
    };
    set.set(CURLOPT_XFERINFOFUNCTION, static_cast<curl_xferinfo_callback>(check))
        .set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelled))
        .set(CURLOPT_NOPROGRESS, 0L);
}

std::string describe(CURLcode code, const char* error_buffer) {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace rarezaru::http
