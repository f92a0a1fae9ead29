#pragma once
// The match interface as the collector asks it: one GET at a time, paced inside the announced
// rate limits, 429s waited out, passing faults retried, and every answer handed back as its
// status, its body and what kind of failure it is, so that no caller reads an error text.

#include "https_get.hpp"
#include "rate_limits.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace rarezaru::collect {

enum class failure {
    none,         // a 200 whose body parses as JSON
    stopped,      // a stop came first
    key_refused,  // 401 or 403: no request can succeed
    lasting,      // 404 or another 4xx: asking again gives the same answer
    passing,      // no answer, a 5xx, a body that does not parse, or 429s without end: a later try may succeed
};

struct reply {
    failure fault = failure::none;
    long status = 0;     // 0 when no answer came
    std::string body;    // only with failure::none
    std::string reason;  // for the summary; never decided on
};

struct interface_request {
    std::string host;    // https://euw1.api.riotgames.com
    std::string method;  // the interface's name for what is asked, which has limits of its own
    std::string path;
    // A request of a game already begun: only the second stop cuts it short, so that no record is
    // fetched and then thrown away.
    bool within_game = false;
};

struct client_settings {
    std::optional<std::string> root_file;     // trust only these roots (the test interface)
    std::chrono::milliseconds backoff{1000};  // the first wait after a passing fault, doubled each time
    int retries = 3;                          // after the first try
};

class interface_client {
public:
    // `stops` counts the stop requests (signals); `key` goes only into the request header.
    interface_client(client_settings settings, std::string key, const std::atomic<int>& stops);

    reply get(const interface_request& request);

    [[nodiscard]] bool stop_asked() const { return stops_ > 0; }
    [[nodiscard]] std::size_t requests() const { return requests_; }
    // Requests per second the host's application limit allows (0 while none is known).
    [[nodiscard]] double sustained_rate(const std::string& host);
    // Called after every answer (the progress line).
    void after_each_answer(std::function<void()> callback) { after_each_ = std::move(callback); }

private:
    bool wait_until(clock::time_point at, int stops_allowed) const;

    client_settings settings_;
    std::string key_;
    const std::atomic<int>& stops_;
    https_getter getter_;
    rate_limiter limits_;
    std::size_t requests_ = 0;
    std::function<void()> after_each_;
};

}  // namespace rarezaru::collect
