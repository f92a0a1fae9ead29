#include "interface_client.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace rarezaru::collect {
namespace {

// Every answer of this interface is JSON: a 200 whose body does not parse was cut short on the way
// as likely as it was written wrong, so it is asked again like a dropped connection.
bool parses(const std::string& body) {
    simdjson::dom::parser parser;
    return parser.parse(body).error() == simdjson::SUCCESS;
}

}  // namespace

interface_client::interface_client(client_settings settings, std::string key, const std::atomic<int>& stops)
    : settings_(std::move(settings)), key_(std::move(key)), stops_(stops), getter_(settings_.root_file) {}

double interface_client::sustained_rate(const std::string& host) { return limits_.scope("app@" + host).sustained_rate(); }

bool interface_client::wait_until(clock::time_point at, int stops_allowed) const {
    for (;;) {
        if (stops_ > stops_allowed) return false;
        if (clock::now() >= at) return true;
        std::this_thread::sleep_for(std::min<clock::duration>(at - clock::now(), std::chrono::milliseconds(50)));
    }
}

reply interface_client::get(const interface_request& request) {
    const int stops_allowed = request.within_game ? 1 : 0;
    const std::vector<std::string> scopes = {"app@" + request.host, request.method + "@" + request.host};
    const reply stopped{failure::stopped, 0, {}, {}};
    int failures = 0, limited = 0;
    for (;;) {
        if (!wait_until(limits_.next_allowed(scopes, clock::now()), stops_allowed)) return stopped;
        limits_.sent(scopes, clock::now());
        ++requests_;
        // A transfer under way is cut only by the second stop.
        http_answer answer = getter_.get(request.host + request.path, key_, [this] { return stops_ > 1; });
        const auto now = clock::now();
        const auto header = [&](const char* name) {
            auto it = answer.headers.find(name);
            return it == answer.headers.end() ? std::string() : it->second;
        };
        limits_.scope(scopes[0]).learn(header("x-app-rate-limit"), header("x-app-rate-limit-count"), now);
        limits_.scope(scopes[1]).learn(header("x-method-rate-limit"), header("x-method-rate-limit-count"), now);
        if (after_each_) after_each_();
        if (answer.stopped) return stopped;

        if (answer.status == 429) {
            // Retry-After says how long the exceeded limit holds; without it, wait a window of the
            // shortest kind and back off further on each repeat.
            double wait = 0;
            try {
                wait = std::stod(header("retry-after"));
            } catch (const std::exception&) {
                wait = std::pow(2.0, limited);
            }
            wait = std::clamp(wait, 0.0, 3600.0);
            const auto until = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait));
            const std::string type = header("x-rate-limit-type");
            if (type != "method") limits_.scope(scopes[0]).hold_until(until);
            if (type != "application") limits_.scope(scopes[1]).hold_until(until);
            if (++limited > 10) return {failure::passing, 429, {}, "rate limited (429) again and again"};
            continue;
        }
        if (answer.status == 401 || answer.status == 403) {
            return {failure::key_refused, answer.status, {},
                    "the interface refused the key (" + std::to_string(answer.status) +
                        "): it is wrong, expired, or not allowed this method"};
        }
        if (answer.status == 404) return {failure::lasting, 404, {}, "not found (404)"};
        if (answer.status >= 400 && answer.status < 500) {
            return {failure::lasting, answer.status, {}, "answer " + std::to_string(answer.status)};
        }
        const bool whole = answer.status == 200 && parses(answer.body);
        if (whole) return {failure::none, 200, std::move(answer.body), {}};
        if (answer.status != 0 && answer.status != 200 && answer.status < 500) {
            return {failure::lasting, answer.status, {}, "answer " + std::to_string(answer.status)};
        }
        // No answer, a server error or a body cut short: asked again after 1, 2, 4 s.
        if (++failures > settings_.retries) {
            const std::string reason = answer.status == 0 ? "no answer after retries (" + answer.transport_error + ")"
                                       : answer.status == 200 ? "unparsable answer after retries"
                                                              : "server error after retries";
            return {failure::passing, answer.status, {}, reason};
        }
        if (!wait_until(now + settings_.backoff * (1 << (failures - 1)), stops_allowed)) return stopped;
    }
}

}  // namespace rarezaru::collect
