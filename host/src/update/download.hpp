#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rarezaru::update {

// Progress of one download, in this order: one started, any number of progress, one finished.
// A download that fails stops the sequence where it is: there is no finished event then.
struct download_started {
    std::optional<std::uint64_t> content_length;  // nothing when the server does not say
};
struct download_progress {
    std::size_t chunk_length;
};
struct download_finished {};
using download_event = std::variant<download_started, download_progress, download_finished>;
using download_listener = std::function<void(const download_event&)>;

struct download_settings {
    std::chrono::milliseconds time_limit{60'000};  // the whole request, from connecting to the last byte
    std::size_t size_limit = 1 << 20;              // bytes of body; a larger body fails the download
    // PEM text of the one root to trust instead of the system's trust store; empty for the store.
    std::string root_certificate_pem;
    // A transfer slower than 1 KiB/s for this long has stalled and fails, long before the time limit.
    std::chrono::seconds stall_limit{30};
    // When set, the download ends as soon as it turns true (the app is closing).
    const std::atomic<bool>* cancelled = nullptr;
};

struct download_failure {
    std::string reason;
};

// Takes the body as it arrives, piece by piece; false stops the download (the bytes could not be kept).
using download_sink = std::function<bool(std::string_view)>;

// One HTTPS GET, its body handed to `sink` as it arrives, so nothing of it stays in memory here.
// Only HTTPS is spoken, redirects included (at most five); the server's
// certificate must chain to a trusted root and name the host. Any status outside 2xx, a body cut
// short, a body over the size limit, a sink that refuses or a request over the time limit fails.
std::optional<download_failure> download_into(const std::string& url, const download_settings& settings,
                                              const download_sink& sink, const download_listener& listener = {});

// The same GET into memory, for small bodies (the size limit bounds what is held).
std::variant<std::string, download_failure> download(const std::string& url, const download_settings& settings,
                                                     const download_listener& listener = {});

}  // namespace rarezaru::update
