#include "config/content_security_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rarezaru::config::content_security_policy;
using rarezaru::config::web_origin;

// "a b c; d e" -> {a: [b, c], d: [e]}
std::map<std::string, std::vector<std::string>> directives(const std::string& policy) {
    std::map<std::string, std::vector<std::string>> out;
    std::stringstream all(policy);
    std::string directive;
    while (std::getline(all, directive, ';')) {
        std::stringstream words(directive);
        std::string name;
        std::string source;
        words >> name;
        auto& sources = out[name];
        while (words >> source) sources.push_back(source);
    }
    return out;
}

TEST(content_security_policy, allows_the_app_itself_and_the_static_data_origin_only) {
    const auto policy = directives(content_security_policy("https://ddragon.leagueoflegends.com"));
    const std::map<std::string, std::vector<std::string>> expected{
        {"default-src", {"'self'"}},
        // No inline scripts and no hashes: the shell's own scripts are user scripts, outside the policy.
        {"script-src", {"'self'"}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"img-src", {"'self'", "https://ddragon.leagueoflegends.com", "data:"}},
        // No IPC endpoint: the bridge is a script message handler, not something to connect to.
        {"connect-src", {"'self'", "https://ddragon.leagueoflegends.com"}},
        {"font-src", {"'self'"}},
        // The two that default-src does not cover: the page needs no <base> and sends no forms.
        {"base-uri", {"'none'"}},
        {"form-action", {"'none'"}},
    };
    EXPECT_EQ(policy, expected);
}

struct origin_case {
    std::string url;
    std::optional<std::string> origin;
};

class web_origin_test : public testing::TestWithParam<origin_case> {};

TEST_P(web_origin_test, keeps_scheme_host_and_port_and_refuses_what_could_break_the_policy) {
    EXPECT_EQ(web_origin(GetParam().url), GetParam().origin) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    table, web_origin_test,
    testing::Values(origin_case{"https://ddragon.leagueoflegends.com", "https://ddragon.leagueoflegends.com"},
                    origin_case{"https://ddragon.leagueoflegends.com/cdn/14.10.1/img", "https://ddragon.leagueoflegends.com"},
                    origin_case{"HTTPS://DDragon.Example.COM:8443/x?y#z", "https://ddragon.example.com:8443"},
                    // A local mirror in tests and offline runs.
                    origin_case{"http://127.0.0.1:40123", "http://127.0.0.1:40123"},
                    origin_case{"http://[::1]:8080/cdn", "http://[::1]:8080"},
                    origin_case{"ddragon.leagueoflegends.com", std::nullopt}, origin_case{"ftp://example.com", std::nullopt},
                    origin_case{"https://", std::nullopt}, origin_case{"https://:443", std::nullopt},
                    origin_case{"https://example.com:", std::nullopt}, origin_case{"https://example.com:44x", std::nullopt},
                    origin_case{"https://user:secret@example.com", std::nullopt},
                    origin_case{"https://example.com; script-src *", std::nullopt},
                    origin_case{"https://exa mple.com", std::nullopt}, origin_case{"https://[::1", std::nullopt}));

}  // namespace
