// What either backend answers for a path under the app origin, from the embedded assets.
#include "shell/embedded_assets.hpp"
#include "stored_brotli.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rarezaru::test {
namespace {

// The table has one intact entry and one cut short; the cases then ask for both and for paths the
// table lacks. Lookup is exact: index.html without its slash and a bare / are both 404, so no
// default document is filled in.
TEST(AssetAnswers, ABundledPathIsItsBytesAnyOtherPathNotFoundAndADamagedOneAnError) {
    const std::string page = "<!doctype html><title>Rarezaru</title>";
    const std::string packed = stored_brotli(page);
    // Dropping two bytes removes the closing empty block and the page's last character. The
    // 38-byte page packs to 42 bytes and is cut to 40, so the stream ends inside its stored block
    // while the entry still declares 38.
    const std::string cut = packed.substr(0, packed.size() - 2);
    // The entries point into packed and cut, so both strings must outlive the table.
    const shell::packed_asset table[] = {
        {"/index.html", "text/html; charset=utf-8", page.size(), {reinterpret_cast<const unsigned char*>(packed.data()), packed.size()}},
        {"/app.js", "text/javascript; charset=utf-8", page.size(), {reinterpret_cast<const unsigned char*>(cut.data()), cut.size()}},
    };
    const struct {
        const char* path;
        int status;
        std::string_view type;
        std::string body;
    } cases[] = {
        {"/index.html", 200, "text/html; charset=utf-8", page},
        {"/app.js", 500, "text/plain; charset=utf-8", "damaged asset"},
        {"/missing.js", 404, "text/plain; charset=utf-8", "not found"},
        {"index.html", 404, "text/plain; charset=utf-8", "not found"},
        {"/", 404, "text/plain; charset=utf-8", "not found"},
    };
    for (const auto& c : cases) {
        const auto answer = shell::answer_asset_path(table, c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.mime_type, c.type) << c.path;
        EXPECT_EQ(answer.body, c.body) << c.path;
    }
}

TEST(AssetAnswers, EveryAnswerCarriesItsTypeNosniffAndThePagesPolicy) {
    const auto answer = shell::plain_text_answer(405, "Method Not Allowed", "method not allowed");
    using field = std::pair<std::string_view, std::string_view>;
    // Compared as a vector, so the order of the headers counts as well as their values.
    const std::vector<field> expected{{"Content-Type", "text/plain; charset=utf-8"},
                                      {"X-Content-Type-Options", "nosniff"},
                                      {"Content-Security-Policy", "default-src 'self'"}};
    EXPECT_EQ(shell::asset_answer_headers(answer, "default-src 'self'"), expected);
}

}  // namespace
}  // namespace rarezaru::test
