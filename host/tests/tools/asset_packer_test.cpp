/*
 * Checks the way of an interface file from the packer to the shell: fixtures packed at build time
 * are looked up by path, unpacked and compared with the files on disk. Further tests cover the
 * size of the packed data, exact path matching, damaged entries and the choice of a MIME type by
 * file extension.
 */
#include "asset_packer.hpp"
#include "shell/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace rarezaru::test {
shell::asset_table fixture_assets();  // packed from fixtures/ at build time
}

namespace {

using rarezaru::shell::find_asset;
using rarezaru::shell::packed_asset;
using rarezaru::shell::unpack;

// Binary mode keeps line ends as they are, since the comparison is byte for byte. A file that
// cannot be opened gives an empty string.
std::string fixture_bytes(const std::string& name) {
    std::ifstream in(std::string(RAREZARU_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct fixture {
    std::string file;
    std::string mime_type;
};

class packed_fixture_test : public testing::TestWithParam<fixture> {};

TEST_P(packed_fixture_test, unpacks_to_the_original_bytes_with_its_type) {
    const auto& [file, mime_type] = GetParam();
    // Table paths start with a slash and fixture names do not, so assets/noise.png is looked up as
    // /assets/noise.png.
    const packed_asset* asset = find_asset(rarezaru::test::fixture_assets(), "/" + file);
    ASSERT_NE(asset, nullptr) << file;
    EXPECT_EQ(asset->mime_type, mime_type);
    const auto original = fixture_bytes(file);
    EXPECT_EQ(asset->size, original.size());
    // `unpack` returns an optional; the comparison holds only if there is a value and it equals
    // the file.
    EXPECT_EQ(unpack(*asset), original);
}

INSTANTIATE_TEST_SUITE_P(table, packed_fixture_test,
                         testing::Values(fixture{"index.html", "text/html; charset=utf-8"},
                                         fixture{"app.js", "text/javascript; charset=utf-8"},
                                         fixture{"empty.css", "text/css; charset=utf-8"},
                                         fixture{"assets/noise.png", "image/png"}));

TEST(packed_assets, are_stored_compressed) {
    const packed_asset* script = find_asset(rarezaru::test::fixture_assets(), "/app.js");
    ASSERT_NE(script, nullptr);
    // Asks for less than a quarter of the size: a script of 4000 bytes must pack into fewer than
    // 1000. Data stored as it is would fail.
    EXPECT_LT(script->brotli.size() * 4, script->size);
}

TEST(packed_assets, are_found_by_their_exact_path_only) {
    const auto table = rarezaru::test::fixture_assets();
    // The lookup does not tidy its input: no missing slash is added, no query cut off, no case
    // folded, no .. resolved, and / does not stand for the index page. A directory or a bare file
    // name finds nothing either.
    for (const char* path : {"index.html", "/index.html/", "/INDEX.HTML", "/index.html?demo", "//index.html", "/", "",
                             "/assets/", "/noise.png", "/../index.html"}) {
        EXPECT_EQ(find_asset(table, path), nullptr) << path;
    }
}

TEST(packed_assets, that_are_damaged_or_mis_sized_do_not_unpack) {
    const packed_asset* script = find_asset(rarezaru::test::fixture_assets(), "/app.js");
    ASSERT_NE(script, nullptr);
    // A view of the packed bytes; the damaged entries below are cut from it and share its memory.
    const auto& brotli = script->brotli;

    // Each entry differs from the good one in a single field. The stated size has to match
    // exactly, so one byte too many and one too few both fail although the data itself is intact.
    const std::vector<packed_asset> damaged{
        {script->path, script->mime_type, script->size, brotli.first(brotli.size() - 1)},  // truncated
        {script->path, script->mime_type, script->size + 1, brotli},                      // longer than it is
        {script->path, script->mime_type, script->size - 1, brotli},                      // shorter than it is
        {script->path, script->mime_type, script->size, brotli.subspan(1)},               // garbage
    };
    // Damage is reported as an empty result, not by an exception or partial data.
    for (const auto& asset : damaged) EXPECT_EQ(unpack(asset), std::nullopt);
}

TEST(mime_type_for, knows_the_interface_file_types_and_nothing_else) {
    using rarezaru::tools::mime_type_for;
    EXPECT_EQ(mime_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(mime_type_for("/shell/core.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(mime_type_for("/style.css"), "text/css; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/logo.svg"), "image/svg+xml");
    EXPECT_EQ(mime_type_for("/assets/logo.webp"), "image/webp");
    EXPECT_EQ(mime_type_for("/assets/inter-variable.woff2"), "font/woff2");
    // Only the last extension counts, so /app.js.map is not a script. Case matters, and a name
    // without a dot has no type even if it reads /js.
    for (const char* path : {"/notes.txt", "/app.js.map", "/APP.JS", "/js", "/archive.tar.gz", "/bundle"}) {
        EXPECT_EQ(mime_type_for(path), std::nullopt) << path;
    }
}

}  // namespace
