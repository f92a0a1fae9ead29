#include "update/download.hpp"

#include "http/curl.hpp"

#include <utility>

namespace rarezaru::update {
namespace {

struct transfer {
    CURL* curl = nullptr;
    const download_settings* settings = nullptr;
    const download_listener* listener = nullptr;
    const download_sink* sink = nullptr;
    std::size_t received = 0;
    bool started = false;
    bool over_size_limit = false;
    bool refused_by_sink = false;

    void notify(const download_event& event) const {
        if (*listener) (*listener)(event);
    }

    // "Started" goes out once the final response's headers are in, with its length if it gave one.
    void start() {
        if (started) return;
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        notify(download_started{length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                            : std::nullopt});
    }
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<transfer*>(user);
    const std::size_t length = size * count;
    state->start();
    if (!http::fits(state->received, length, state->settings->size_limit)) {
        state->over_size_limit = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!(*state->sink)(std::string_view(data, length))) {
        state->refused_by_sink = true;
        return CURL_WRITEFUNC_ERROR;
    }
    state->received += length;
    state->notify(download_progress{length});
    return length;
}

std::string size_limit_text(std::size_t limit) {
    return "the download is larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

std::optional<download_failure> download_into(const std::string& url, const download_settings& settings,
                                              const download_sink& sink, const download_listener& listener) {
    auto made = http::make_handle();
    if (auto* failure = std::get_if<std::string>(&made)) return download_failure{std::move(*failure)};
    const http::handle_ptr handle = std::get<http::handle_ptr>(std::move(made));
    CURL* curl = handle.get();

    transfer state{curl, &settings, &listener, &sink};
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_blob root{const_cast<char*>(settings.root_certificate_pem.data()), settings.root_certificate_pem.size(),
                   CURL_BLOB_COPY};
    http::options set{curl};
    set.set(CURLOPT_ERRORBUFFER, error_buffer)
        .set(CURLOPT_URL, url.c_str())
        .set(CURLOPT_PROTOCOLS_STR, "https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "https")
        .set(CURLOPT_FOLLOWLOCATION, 1L)
        .set(CURLOPT_MAXREDIRS, 5L)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_LOW_SPEED_LIMIT, 1024L)
        .set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stall_limit.count()))
        .set(CURLOPT_FAILONERROR, 1L)
        .set(CURLOPT_WRITEFUNCTION, receive)
        .set(CURLOPT_WRITEDATA, &state);
    if (!settings.root_certificate_pem.empty()) set.set(CURLOPT_CAINFO_BLOB, &root);
    http::set_limits(set, settings.time_limit, settings.size_limit);
    http::set_cancel_flag(set, settings.cancelled);
    if (set.code() != CURLE_OK) return download_failure{http::describe(set.code(), error_buffer)};

    const CURLcode code = curl_easy_perform(curl);
    if (state.over_size_limit || code == CURLE_FILESIZE_EXCEEDED) {
        return download_failure{size_limit_text(settings.size_limit)};
    }
    if (state.refused_by_sink) return download_failure{"the download could not be written"};
    if (code == CURLE_ABORTED_BY_CALLBACK) return download_failure{"the download was cancelled"};
    if (code != CURLE_OK) return download_failure{http::describe(code, error_buffer)};
    state.start();  // an empty body never reached the write callback
    state.notify(download_finished{});
    return std::nullopt;
}

std::variant<std::string, download_failure> download(const std::string& url, const download_settings& settings,
                                                     const download_listener& listener) {
    std::string body;
    const download_sink keep = [&body](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    if (auto failed = download_into(url, settings, keep, listener)) return std::move(*failed);
    return body;
}

}  // namespace rarezaru::update
