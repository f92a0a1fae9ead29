#include "rate_limits.hpp"

#include <algorithm>
#include <charconv>

namespace rarezaru::collect {
namespace {

// A margin on every window: the interface counts a request when it arrives, a little after this
// process counted it, and its clock is not ours.
constexpr double window_margin = 1.05;

std::chrono::nanoseconds seconds_of(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds * window_margin));
}

std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<rate_window>> parse_windows(const std::string& text) {
    std::vector<rate_window> windows;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view one = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const auto colon = one.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        auto requests = whole_number(one.substr(0, colon));
        auto seconds = whole_number(one.substr(colon + 1));
        if (!requests || !seconds || *seconds == 0) return std::nullopt;
        windows.push_back({*requests, static_cast<double>(*seconds)});
    }
    if (windows.empty()) return std::nullopt;
    return windows;
}

void scope_pacer::learn(const std::string& limits, const std::string& counts, clock::time_point now) {
    if (auto windows = parse_windows(limits)) windows_ = std::move(*windows);
    auto held = parse_windows(counts);
    if (!held) return;
    // Counts above what this process sent in a window are requests it did not see: they are taken
    // as sent just now, the cautious reading.
    for (const auto& [count, seconds] : *held) {
        const auto since = now - seconds_of(seconds);
        const auto mine = std::count_if(sent_.begin(), sent_.end(), [&](auto at) { return at > since; });
        for (auto extra = count - mine; extra > 0; --extra) sent_.push_back(now);
    }
    std::sort(sent_.begin(), sent_.end());
}

clock::time_point scope_pacer::next_allowed(clock::time_point now) const {
    clock::time_point at = std::max(now, held_until_);
    for (const auto& window : windows_) {
        const auto span = seconds_of(window.seconds);
        if (window.requests <= 0) return clock::time_point::max();
        // The request that would be one too many in the window must wait until the oldest of the
        // window's requests has left it.
        if (sent_.size() >= static_cast<std::size_t>(window.requests)) {
            at = std::max(at, sent_[sent_.size() - static_cast<std::size_t>(window.requests)] + span);
        }
        if (!sent_.empty()) at = std::max(at, sent_.back() + span / window.requests);
    }
    return at;
}

void scope_pacer::sent(clock::time_point at) {
    sent_.push_back(at);
    double longest = 0;
    std::size_t most = 0;
    for (const auto& window : windows_) {
        longest = std::max(longest, window.seconds);
        most = std::max(most, static_cast<std::size_t>(window.requests));
    }
    const auto horizon = at - seconds_of(std::max(longest, 1.0));
    while (sent_.size() > most + 1 && sent_.front() < horizon) sent_.pop_front();
}

void scope_pacer::hold_until(clock::time_point until) { held_until_ = std::max(held_until_, until); }

double scope_pacer::sustained_rate() const {
    double rate = 0;
    for (const auto& window : windows_) {
        const double one = window.requests / (window.seconds * window_margin);
        rate = rate == 0 ? one : std::min(rate, one);
    }
    return rate;
}

clock::time_point rate_limiter::next_allowed(const std::vector<std::string>& names, clock::time_point now) {
    clock::time_point at = now;
    for (const auto& name : names) at = std::max(at, scopes_[name].next_allowed(now));
    return at;
}

void rate_limiter::sent(const std::vector<std::string>& names, clock::time_point at) {
    for (const auto& name : names) scopes_[name].sent(at);
}

}  // namespace rarezaru::collect
