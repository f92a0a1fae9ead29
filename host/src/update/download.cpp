/*
 * Runs one HTTP download and translates the transport's callbacks and outcome into this module's
 * events and failure texts. Body pieces go to the caller's sink first and to the listener second.
 * The in-memory variant is the same download with a sink that appends to a string.
 */
#include "update/download.hpp"

#include "http/curl.hpp"

#include <utility>

namespace rarezaru::update {
namespace {

std::string size_limit_text(std::size_t limit) {
    return "the download is larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

std::optional<download_failure> download_into(const std::string& url, const download_settings& settings,
                                              const download_sink& sink, const download_listener& listener) {
    // The listener is optional, and calling an empty std::function would throw.
    const auto notify = [&listener](const download_event& event) {
        if (listener) listener(event);
    };
    const http::download_handlers handlers{
        [&notify](std::optional<std::uint64_t> length) { notify(download_started{length}); },
        [&](std::string_view bytes) {
            // The sink comes first so that progress counts only bytes that were kept; its false
            // ends the transfer, which comes back as refused.
            if (!sink(bytes)) return false;
            notify(download_progress{bytes.size()});
            return true;
        }};
    const http::download_outcome outcome = http::download(
        {url, settings.root_certificate_pem, settings.time_limit, settings.stall_limit, settings.size_limit, settings.cancelled},
        handlers);
    // Only this case sends the finished event, so a listener never sees it for a failed download.
    // The failed case leaves the switch to return the transport's own reason.
    switch (outcome.end) {
    case http::download_end::finished:
        notify(download_finished{});
        return std::nullopt;
    case http::download_end::too_large: return download_failure{size_limit_text(settings.size_limit)};
    case http::download_end::refused: return download_failure{"the download could not be written"};
    case http::download_end::cancelled: return download_failure{"the download was cancelled"};
    case http::download_end::failed: break;
    }
    return download_failure{outcome.failure};
}

std::variant<std::string, download_failure> download(const std::string& url, const download_settings& settings,
                                                     const download_listener& listener) {
    std::string body;
    const download_sink keep = [&body](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    // A failure drops whatever part of the body had already arrived.
    if (auto failed = download_into(url, settings, keep, listener)) return std::move(*failed);
    return body;
}

}  // namespace rarezaru::update
