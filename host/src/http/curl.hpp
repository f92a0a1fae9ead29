#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>

// The host's one wrapper of libcurl: its global set-up, the ownership of a transfer's handle, option
// setting, the limits every transfer has, and the text of a failure. The game's connectors and the
// update download build their transfers from these.
namespace rarezaru::http {

struct handle_cleanup {
    void operator()(CURL* handle) const;
};
using handle_ptr = std::unique_ptr<CURL, handle_cleanup>;

// A new handle, made after libcurl's global set-up (run once per process, whichever worker thread
// arrives first); libcurl's failure text when either fails.
std::variant<handle_ptr, std::string> make_handle();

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
void set_limits(options& set, std::chrono::milliseconds time_limit, std::size_t size_limit);

// Ends the transfer, within about a second, once `*cancelled` is true (libcurl's progress callback
// looks at it at least once a second, even while no data arrives). Nothing for a null flag.
void set_cancel_flag(options& set, const std::atomic<bool>* cancelled);

// Whether `more` bytes of body still fit under `limit` after `received`: the check a write callback
// makes for a body sent without a declared length.
constexpr bool fits(std::size_t received, std::size_t more, std::size_t limit) {
    return received <= limit && more <= limit - received;
}

// Why a transfer failed: the handle's error buffer when it says something, else the code's own text.
std::string describe(CURLcode code, const char* error_buffer);

}  // namespace rarezaru::http
