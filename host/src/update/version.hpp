#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::update {

// A semantic version "MAJOR.MINOR.PATCH", with an optional pre-release ("-rc.1") and build
// metadata ("+abc"). Build metadata is parsed but plays no part in the order.
struct semantic_version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release

    friend bool operator==(const semantic_version& a, const semantic_version& b) { return (a <=> b) == 0; }
    // Semantic-versioning precedence: numbers compared as numbers; a pre-release sorts before its
    // release; numeric identifiers sort below alphanumeric ones; a shorter identifier list sorts
    // first when all the shared ones are equal.
    friend std::strong_ordering operator<=>(const semantic_version& a, const semantic_version& b);
};

// Nothing for anything that is not a well-formed semantic version: leading zeros, empty parts,
// missing parts, signs, blanks and a leading "v" are all refused.
std::optional<semantic_version> parse_version(std::string_view text);

}  // namespace rarezaru::update
