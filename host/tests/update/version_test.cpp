/*
 * Checks parse_version and the ordering of its results against tables of version strings. The
 * order cases parse both strings and then compare them with operator>, while the parse cases check
 * which part of a string lands in which field and that near misses give an empty result.
 */
#include "update/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rarezaru::update {
namespace {

struct order_case {
    const char* candidate;
    const char* running;
    bool newer;
};

// Whether an offer of `candidate` counts as newer than `running`.
TEST(VersionOrder, NewerOnlyWhenStrictlyGreater) {
    // The last row sets 2^64 - 1 against 2^64 - 2, so major numbers must be compared as exact
    // 64-bit integers. As doubles both would round to 2^64, and the larger minor number would
    // decide wrongly.
    const order_case cases[] = {
        {"0.3.0", "0.3.0", false},
        {"0.3.1", "0.3.0", true},
        {"0.2.9", "0.3.0", false},
        {"0.10.0", "0.9.9", true},      // numbers, not text
        {"0.9.9", "0.10.0", false},
        {"1.0.0", "0.99.99", true},
        {"0.3.0+build.7", "0.3.0", false},  // build metadata does not make it newer
        {"0.4.0-rc.1", "0.3.0", true},
        {"0.3.0-rc.1", "0.3.0", false},      // a pre-release comes before its release
        {"0.3.0", "0.3.0-rc.1", true},
        {"1.0.0-alpha.1", "1.0.0-alpha", true},     // more identifiers sort later
        {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},  // alphanumeric after numeric
        {"1.0.0-beta.11", "1.0.0-beta.2", true},      // numeric identifiers as numbers
        {"1.0.0-rc.1", "1.0.0-beta.11", true},
        {"18446744073709551615.0.0", "18446744073709551614.9.9", true},
    };
    for (const auto& c : cases) {
        const auto candidate = parse_version(c.candidate);
        const auto running = parse_version(c.running);
        // Both results are dereferenced below, so a string that does not parse has to end the test
        // here.
        ASSERT_TRUE(candidate && running) << c.candidate << " / " << c.running;
        EXPECT_EQ(*candidate > *running, c.newer) << c.candidate << " against " << c.running;
    }
}

TEST(VersionParse, ReadsTheParts) {
    const auto version = parse_version("12.0.3-rc.1.x-y+sha.5114f85");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 12u);
    EXPECT_EQ(version->minor, 0u);
    EXPECT_EQ(version->patch, 3u);
    // Dots split the pre-release, the hyphen inside "x-y" does not, and the build metadata after
    // the plus is left out.
    EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
}

TEST(VersionParse, RefusesAnythingButASemanticVersion) {
    // 18446744073709551616 is 2^64, one more than a 64-bit number holds, so it has to be refused
    // and not wrap to 0.
    const char* garbage[] = {
        "", "0.3", "0.3.0.1", "v0.3.1", " 0.3.1", "0.3.1 ", "0.03.1", "00.3.1", "0.3.-1", "+0.3.1",
        "0..1", "0.3.1-", "0.3.1+", "0.3.1-rc..1", "0.3.1-01", "0.3.1-rc_1", "a.b.c", "1.2.x",
        "18446744073709551616.0.0", "0.3.1\n", "0.3.1-rc.1+", "latest",
    };
    for (const char* text : garbage) EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace rarezaru::update
