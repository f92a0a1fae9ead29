/*
 * Parses semantic version strings and puts them in order. parse_version cuts the text into
 * metadata, pre-release and three numbers, checking each part against the allowed characters, and
 * gives nothing as soon as one is malformed. The comparison relies on those checks: it takes
 * numeric identifiers to have no leading zeros and identifiers to be non-empty, so a
 * semantic_version filled in by hand must keep to the same rules.
 */
#include "update/version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace rarezaru::update {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// True for empty text as well, so callers have to rule that out themselves.
bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// A numeric part: digits only, no leading zero unless it is "0", and within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || !all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    // from_chars reports a value past 64 bits as an error instead of wrapping, so
    // 18446744073709551616 is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and empty text gives one empty part; the
// callers depend on this to refuse stray dots. The parts are views into the text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric pre-release identifiers carry no
// leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    for (const std::string_view identifier : split(text, '.')) {
        if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) return false;
        if (numeric_without_leading_zero && all_digits(identifier) && identifier.size() > 1 && identifier.front() == '0') {
            return false;
        }
    }
    return true;
}

// Numeric identifiers compare by value, so "9" sorts before "10" because it is shorter. A numeric
// one sorts before a mixed one, and two mixed ones compare character by character, which puts "RC"
// before "rc".
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros, a longer number is a larger one; this also holds past 64 bits.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering operator<=>(const semantic_version& a, const semantic_version& b) {
    if (const auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0) {
        return order;
    }
    // Reached only with equal numbers. The side without a pre-release is the finished release and
    // wins: 1.0.0 is greater than 1.0.0-rc.1.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (const auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0) return order;
    }
    // Equal so far, so the longer list is greater: "rc" sorts before "rc.1".
    return a.pre_release.size() <=> b.pre_release.size();
}

std::optional<semantic_version> parse_version(std::string_view text) {
    // Metadata is cut off first because it may itself contain a dash: in "1.2.3+build-5" the dash
    // must not start a pre-release. A second plus is refused, since it is not an identifier
    // character.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        if (!valid_identifiers(text.substr(plus + 1), false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    std::string_view pre_release;
    bool has_pre_release = false;
    // Only the first dash separates, so "1.0.0-a-b" has the single identifier "a-b". A bare
    // trailing dash leaves one empty identifier and is refused.
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        pre_release = text.substr(dash + 1);
        has_pre_release = true;
        if (!valid_identifiers(pre_release, true)) return std::nullopt;
        text = text.substr(0, dash);
    }
    const auto numbers = split(text, '.');
    if (numbers.size() != 3) return std::nullopt;
    const auto major = parse_number(numbers[0]);
    const auto minor = parse_number(numbers[1]);
    const auto patch = parse_number(numbers[2]);
    if (!major || !minor || !patch) return std::nullopt;
    semantic_version version{*major, *minor, *patch, {}};
    // Without the flag, splitting an empty pre_release would add one empty identifier and turn a
    // release into a pre-release.
    if (has_pre_release) {
        for (const std::string_view identifier : split(pre_release, '.')) version.pre_release.emplace_back(identifier);
    }
    return version;
}

}  // namespace rarezaru::update
