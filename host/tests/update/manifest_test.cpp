/*
 * Checks how the text of an update manifest becomes an update_manifest or a manifest_error, and
 * which of its entries a platform then gets. All input is JSON written in the tests, so no server
 * or file is involved. Parsing comes first and settles whether the manifest is well formed;
 * choose_entry() then works on the parsed result and may still find nothing. The last test ties
 * the lookup keys to the platform and packaging kind of the build under test.
 */
#include "update/manifest.hpp"

#include "config/settings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rarezaru::update {
namespace {

// Its lookup keys are "linux-x86_64-bin" and then "linux-x86_64"; the cases for choosing an entry
// are written around these two.
const platform_identity linux_x64{"linux", "x86_64", "bin"};

TEST(Manifest, ReadsAManifestWithPlatforms) {
    const auto parsed = parse_manifest(R"({
        "version": "0.3.1", "notes": "Faster start", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {
            "linux-x86_64-bin": {"url": "https://example.org/rarezaru-0.3.1", "signature": "c2ln"},
            "windows-x86_64-nsis": {"url": "https://example.org/setup.exe", "signature": "c2lnMg=="}
        }})");
    ASSERT_TRUE(std::holds_alternative<update_manifest>(parsed)) << std::get<manifest_error>(parsed).reason;
    const auto& manifest = std::get<update_manifest>(parsed);
    EXPECT_EQ(manifest.version_text, "0.3.1");
    // The version is kept both as text and in parsed form, and the two have to agree.
    EXPECT_EQ(manifest.version, *parse_version("0.3.1"));
    EXPECT_EQ(manifest.notes, "Faster start");
    EXPECT_EQ(manifest.pub_date, "2026-12-01T10:00:00Z");
    ASSERT_EQ(manifest.platforms.size(), 2u);
    // The signature is still the base64 text of the manifest; parsing does not decode it.
    EXPECT_EQ(manifest.platforms.at("windows-x86_64-nsis").signature, "c2lnMg==");
    // Without a top-level "url" and "signature" there is no entry that serves every platform, so
    // the optional stays empty.
    EXPECT_FALSE(manifest.every_platform);
}

// Absent notes and date are read as empty strings and are no error, unlike notes of the wrong
// type, which are refused below.
TEST(Manifest, ReadsATopLevelEntryWithoutNotesOrDate) {
    const auto parsed = parse_manifest(R"({"version": "1.0.0", "url": "https://example.org/app", "signature": "c2ln"})");
    ASSERT_TRUE(std::holds_alternative<update_manifest>(parsed)) << std::get<manifest_error>(parsed).reason;
    const auto& manifest = std::get<update_manifest>(parsed);
    ASSERT_TRUE(manifest.every_platform);
    EXPECT_EQ(manifest.every_platform->url, "https://example.org/app");
    EXPECT_EQ(manifest.notes, "");
    EXPECT_EQ(manifest.pub_date, "");
}

struct refused_case {
    const char* json;
    // Compared in full, not as a substring, so a change to the wording of a message has to be made
    // here too.
    const char* reason;
};

TEST(Manifest, RefusesMalformedManifestsWithAReason) {
    // Most rows break a single rule, and the reason names the field or platform at fault. An empty
    // signature is reported just like an absent one. A manifest with neither form of entry gets
    // its own message, while one with a top-level "signature" alone is told that "url" is missing.
    // The version has to be bare: "v0.3.1" is refused for its prefix.
    const refused_case cases[] = {
        {"", "the manifest is not JSON"},
        {"{\"version\": \"0.3.1\",", "the manifest is not JSON"},
        {"[]", "the manifest is not a JSON object"},
        {R"({"url": "https://a/b", "signature": "s"})", "the manifest has no \"version\""},
        {R"({"version": 3, "url": "https://a/b", "signature": "s"})", "\"version\" is not a string"},
        {R"({"version": "v0.3.1", "url": "https://a/b", "signature": "s"})", "\"v0.3.1\" is not a semantic version"},
        {R"({"version": "0.3.1", "notes": ["a"], "url": "https://a/b", "signature": "s"})",
         "\"notes\" is not a string"},
        {R"({"version": "0.3.1"})", "the manifest has neither \"platforms\" nor \"url\" and \"signature\""},
        {R"({"version": "0.3.1", "platforms": []})", "\"platforms\" is not an object"},
        {R"({"version": "0.3.1", "platforms": {"linux-x86_64": "https://a/b"}})",
         "platform \"linux-x86_64\" is not an object"},
        {R"({"version": "0.3.1", "platforms": {"linux-x86_64": {"url": "https://a/b"}}})",
         "platform \"linux-x86_64\" has no \"signature\""},
        {R"({"version": "0.3.1", "platforms": {"linux-x86_64": {"url": "https://a/b", "signature": ""}}})",
         "platform \"linux-x86_64\" has no \"signature\""},
        {R"({"version": "0.3.1", "platforms": {"linux-x86_64": {"url": "http://a/b", "signature": "s"}}})",
         "platform \"linux-x86_64\" \"url\" is not an https URL"},
        {R"({"version": "0.3.1", "url": "file:///tmp/app", "signature": "s"})",
         "the manifest \"url\" is not an https URL"},
        {R"({"version": "0.3.1", "signature": "s"})", "the manifest has no \"url\""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_manifest(c.json);
        // Stops the test at the first manifest that was wrongly accepted, since std::get on the
        // next line would throw.
        ASSERT_TRUE(std::holds_alternative<manifest_error>(parsed)) << c.json;
        EXPECT_EQ(std::get<manifest_error>(parsed).reason, c.reason) << c.json;
    }
}

struct choice_case {
    const char* json;
    const char* chosen_url;  // null when nothing applies
};

TEST(Manifest, ChoosesTheMostSpecificPlatformEntry) {
    // For linux_x64 the first manifest offers both keys and the one with the kind wins, although
    // it is listed second. In the second, "appimage" is another kind, so the plain key is used.
    // The third lists only Windows and falls back to the top-level entry. The fourth has no
    // matching key and no top-level entry, so nothing is chosen.
    const choice_case cases[] = {
        {R"({"version": "0.3.1", "platforms": {
              "linux-x86_64": {"url": "https://a/plain", "signature": "s"},
              "linux-x86_64-bin": {"url": "https://a/kind", "signature": "s"}}})",
         "https://a/kind"},
        {R"({"version": "0.3.1", "platforms": {
              "linux-x86_64-appimage": {"url": "https://a/other-kind", "signature": "s"},
              "linux-x86_64": {"url": "https://a/plain", "signature": "s"}}})",
         "https://a/plain"},
        {R"({"version": "0.3.1", "url": "https://a/top", "signature": "s",
             "platforms": {"windows-x86_64": {"url": "https://a/win", "signature": "s"}}})",
         "https://a/top"},
        {R"({"version": "0.3.1", "platforms": {"linux-aarch64": {"url": "https://a/arm", "signature": "s"}}})",
         nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_manifest(c.json);
        ASSERT_TRUE(std::holds_alternative<update_manifest>(parsed)) << c.json;
        const auto entry = choose_entry(std::get<update_manifest>(parsed), linux_x64);
        // The null case needs its own branch, because comparing a std::string with a null pointer
        // is undefined.
        if (c.chosen_url == nullptr) {
            EXPECT_FALSE(entry) << c.json;
        } else {
            ASSERT_TRUE(entry) << c.json;
            EXPECT_EQ(entry->url, c.chosen_url);
        }
    }
}

#if defined(__linux__) && defined(__x86_64__)
// The packaging kind is the build's setting: "bin" (the signing script's default) or "deb".
TEST(Manifest, ThisBuildLooksUpItsKindThenItsSystemAndArchitecture) {
    // Comparing vectors checks the order as well: the key with the packaging kind has to come
    // before the shorter one. A "deb" build expects "linux-x86_64-deb" first.
    EXPECT_EQ(current_platform().keys(),
              (std::vector<std::string>{"linux-x86_64-" + std::string(settings::package_kind), "linux-x86_64"}));
}
#endif

}  // namespace
}  // namespace rarezaru::update
