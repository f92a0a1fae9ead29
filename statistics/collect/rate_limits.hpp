#pragma once
// The interface's rate limits as it announces them ("20:1,100:120": at most 20 requests in any
// second and 100 in any two minutes), and a pacer that keeps every request of one scope (the
// application's limit on a host, or one method's limit there) inside all of its windows. Requests
// are spread evenly: the next may go no sooner than the tightest window's seconds per request, so
// a long window is never used up in a burst at its start.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rarezaru::collect {

using clock = std::chrono::steady_clock;

struct rate_window {
    int requests = 0;
    double seconds = 0;
};

// "20:1,100:120" gives two windows; nullopt for text of another shape (the pacer keeps what it knew).
std::optional<std::vector<rate_window>> parse_windows(const std::string& text);

class scope_pacer {
public:
    // The limits announced with an answer, and the counts the interface held when it answered
    // (which include requests this process does not know of, such as another program's with the
    // same key). Both in the "requests:seconds" form; empty text leaves that part unchanged.
    void learn(const std::string& limits, const std::string& counts, clock::time_point now);
    // The earliest moment the next request fits every window and the even spacing.
    [[nodiscard]] clock::time_point next_allowed(clock::time_point now) const;
    void sent(clock::time_point at);
    // Nothing may go before `until` (a 429's Retry-After).
    void hold_until(clock::time_point until);
    // Requests per second at the announced limits (0 while none is known).
    [[nodiscard]] double sustained_rate() const;

private:
    std::vector<rate_window> windows_;
    std::deque<clock::time_point> sent_;  // newest last, pruned past the longest window
    clock::time_point held_until_{};
};

// Scopes by name: "app@host" and "method@host".
class rate_limiter {
public:
    scope_pacer& scope(const std::string& name) { return scopes_[name]; }
    [[nodiscard]] clock::time_point next_allowed(const std::vector<std::string>& names, clock::time_point now);
    void sent(const std::vector<std::string>& names, clock::time_point at);

private:
    std::map<std::string, scope_pacer> scopes_;
};

}  // namespace rarezaru::collect
