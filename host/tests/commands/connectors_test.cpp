#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "commands/local_client.hpp"

#include "loopback_servers.hpp"
#include "test_certificates.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace rarezaru::commands {
namespace {

namespace support = rarezaru::commands::testing;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view test_password = "Pa55-wOrd-7731";

std::string game_root_pem() { return support::game_chain().root.certificate_pem(); }

// The game's real root certificate as kept in the project (the build compiles it in by default).
std::string real_game_root_pem() {
    std::ifstream file(RAREZARU_REAL_GAME_ROOT_PEM, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

enum class connector { lcu, live };

std::string_view service_name(connector which) { return which == connector::lcu ? "lcu" : "live"; }

// Calls one connector, with the clients it keeps, against a loopback port: lcu_get through a
// lockfile naming that port, live_get through the origin with that port.
command_result call(connector_clients& clients, connector which, std::string_view port, std::string_view path,
                    std::string_view password = test_password) {
    if (which == connector::live) return live_get(path, "https://127.0.0.1:" + std::string(port), clients.live);
    const support::temp_folder folder;
    const std::vector<std::filesystem::path> candidates{
        folder.write("lockfile", "LeagueClient:8120:" + std::string(port) + ":" + std::string(password) + ":https\n")};
    return lcu_get(path, candidates, clients.lcu);
}

// The same with clients made for this call alone, trusting `root_pem`.
command_result call(connector which, std::string_view port, std::string_view path,
                    std::string_view root_pem = game_root_pem(), std::string_view password = test_password) {
    connector_clients clients{root_pem};
    return call(clients, which, port, path, password);
}

command_result call(connector which, int port, std::string_view path, std::string_view root_pem = game_root_pem()) {
    return call(which, std::to_string(port), path, root_pem);
}

httplib::Server::Handler reply_with(int status, std::string body) {
    return [status, body](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        if (status >= 300 && status < 400) response.set_header("Location", "/moved");
        response.set_content(body, "application/json");
    };
}

// ---------------------------------------------------------------------------------------------
// Responses: the body as any JSON value, or the failure text for a status or a body that is not JSON.

struct response_case {
    const char* name;
    int status;
    std::string body;
    std::optional<json> value;     // the expected success value
    std::string failure;           // otherwise: the exact text, "{service}" standing for "lcu"/"live",
    bool failure_is_prefix = false;  // or only its beginning
};

class Responses : public ::testing::TestWithParam<std::tuple<connector, response_case>> {};

TEST_P(Responses, BecomeAValueOrTheirFailureText) {
    const auto& [which, c] = GetParam();
    const support::https_test_server server(support::game_chain().server, reply_with(c.status, c.body));

    const command_result result = call(which, server.port(), "/resource");

    if (c.value) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), *c.value);
        return;
    }
    ASSERT_FALSE(result.ok()) << result.value();
    std::string expected = c.failure;
    if (const auto at = expected.find("{service}"); at != std::string::npos) {
        expected.replace(at, 9, service_name(which));
    }
    if (c.failure_is_prefix) {
        EXPECT_THAT(result.error(), ::testing::StartsWith(expected));
    } else {
        EXPECT_EQ(result.error(), expected);
    }
}

const std::string not_json = "error decoding response body: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Responses,
    ::testing::Combine(
        ::testing::Values(connector::lcu, connector::live),
        ::testing::Values(
            response_case{"object", 200, R"({"phase": "x", "players": [1, 2]})",
                          json{{"phase", "x"}, {"players", {1, 2}}}, ""},
            response_case{"string_stays_a_string", 200, R"("ChampSelect")", json("ChampSelect"), ""},
            response_case{"null_is_a_success", 200, "null", json(nullptr), ""},
            response_case{"array_from_other_2xx", 201, "[1, true]", json{1, true}, ""},
            response_case{"empty_body", 200, "", std::nullopt, not_json, true},
            response_case{"not_json", 200, "<html>busy</html>", std::nullopt, not_json, true},
            response_case{"trailing_text", 200, R"({"a": 1} {"b": 2})", std::nullopt, not_json, true},
            response_case{"number_too_large", 200, R"({"gold": 1e400})", std::nullopt, not_json, true},
            response_case{"not_found", 404, R"({"message": "no session"})", std::nullopt, "{service} 404 Not Found"},
            response_case{"unknown_status", 599, "{}", std::nullopt, "{service} 599 <unknown status code>"},
            response_case{"redirect_not_followed", 302, "{}", std::nullopt, "{service} 302 Found"})),
    [](const auto& test) {
        return std::string(service_name(std::get<0>(test.param))) + "_" + std::get<1>(test.param).name;
    });

// ---------------------------------------------------------------------------------------------
// Trust: only the configured root, whose shape is the game's.

std::unique_ptr<X509, support::x509_free> parse_pem(std::string_view pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio{BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free};
    return std::unique_ptr<X509, support::x509_free>{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)};
}

TEST(GameRootCertificate, IsTheVersionOneSha1RootThatTheTestRootImitates) {
    for (const std::string& pem : {real_game_root_pem(), game_root_pem()}) {
        const auto root = parse_pem(pem);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(X509_get_version(root.get()), X509_VERSION_1);
        EXPECT_EQ(X509_get_signature_nid(root.get()), NID_sha1WithRSAEncryption);
        EXPECT_EQ(X509_get_ext_count(root.get()), 0);
        EXPECT_EQ(EVP_PKEY_get_bits(X509_get0_pubkey(root.get())), 2048);
    }
}

enum class trusted_root { test_game_root, real_game_root, not_pem };

struct trust_case {
    const char* name;
    bool server_of_other_root;  // the server's certificate chains to the unrelated root
    trusted_root trusted;       // the one root the client is given
    std::string failure_part;
};

class Trust : public ::testing::TestWithParam<trust_case> {};

TEST_P(Trust, RefusesAServerThatDoesNotChainToTheGivenRoot) {
    const auto& identity =
        GetParam().server_of_other_root ? support::other_chain().server : support::game_chain().server;
    support::request_log log;
    const support::https_test_server server(identity, [&log](const auto& request, auto& response) {
        log.record(request);
        response.set_content("{}", "application/json");
    });
    const std::string root_pem = GetParam().trusted == trusted_root::test_game_root ? game_root_pem()
                                 : GetParam().trusted == trusted_root::real_game_root ? real_game_root_pem()
                                                                                      : "not a certificate";

    const command_result result = call(connector::live, server.port(), "/liveclientdata/allgamedata", root_pem);

    ASSERT_FALSE(result.ok()) << result.value();
    EXPECT_THAT(result.error(), HasSubstr(GetParam().failure_part));
    EXPECT_TRUE(log.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trust,
    ::testing::Values(
        trust_case{"server_of_another_root", true, trusted_root::test_game_root, "SSL certificate problem"},
        // The real root loads as the trust anchor; it merely did not sign the test server.
        trust_case{"real_game_root_did_not_sign_it", false, trusted_root::real_game_root,
                   "unable to get local issuer certificate"},
        trust_case{"root_that_is_not_pem", false, trusted_root::not_pem, "CA certificate"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Time limits: a server that accepts and never answers.

class TimeLimit : public ::testing::TestWithParam<connector> {};

TEST_P(TimeLimit, EndsACallToAServerThatNeverAnswers) {
    const support::silent_listener listener;
    const auto started = std::chrono::steady_clock::now();

    const command_result result = call(GetParam(), listener.port(), "/liveclientdata/allgamedata");

    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result.ok()) << result.value();
    // "timed out", "Timeout": in the simple syntax that GoogleTest has on Windows.
    EXPECT_THAT(result.error(), ::testing::ContainsRegex("imed? ?out"));
    EXPECT_THAT(result.error(), Not(HasSubstr(test_password)));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Connectors, TimeLimit, ::testing::Values(connector::lcu, connector::live),
                         [](const auto& test) { return std::string(service_name(test.param)); });

// ---------------------------------------------------------------------------------------------
// What goes over the wire.

std::string base64(std::string_view text) {
    std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

// The header names a request carried, without the pseudo-headers the test server adds itself.
std::set<std::string> header_names(const httplib::Headers& headers) {
    std::set<std::string> names;
    for (const auto& [name, value] : headers) {
        if (!name.starts_with("REMOTE_") && !name.starts_with("LOCAL_")) names.insert(name);
    }
    return names;
}

struct wire_case {
    connector which;
    std::set<std::string> headers;
};

class Wire : public ::testing::TestWithParam<wire_case> {};

TEST_P(Wire, SendsThePathUnchangedWithNoHeaderBeyondTheNeededOnes) {
    support::request_log log;
    const support::https_test_server server(support::game_chain().server, [&log](const auto& request, auto& response) {
        log.record(request);
        response.set_content("{}", "application/json");
    });
    const std::string path = "/lol-champ-select/v1/../session?name=a%20b&x=1&x=/";

    const command_result result = call(GetParam().which, server.port(), path);

    ASSERT_TRUE(result.ok()) << result.error();
    const auto requests = log.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].target, path);
    EXPECT_EQ(header_names(requests[0].headers), GetParam().headers);
    const auto header = [&](const char* name) {
        const auto found = requests[0].headers.find(name);
        return found == requests[0].headers.end() ? std::string("(absent)") : found->second;
    };
    EXPECT_EQ(header("Accept"), "*/*");
    if (GetParam().which == connector::lcu) {
        EXPECT_EQ(header("Authorization"), "Basic " + base64("riot:" + std::string(test_password)));
    }
}

INSTANTIATE_TEST_SUITE_P(Connectors, Wire,
                         ::testing::Values(wire_case{connector::lcu, {"Accept", "Authorization", "Host"}},
                                           wire_case{connector::live, {"Accept", "Host"}}),
                         [](const auto& test) { return std::string(service_name(test.param.which)); });

TEST(Concurrency, TwoCallsInFlightEachGetTheirOwnReplyAndConnection) {
    std::mutex mutex;
    std::condition_variable both_arrived;
    int arrived = 0;
    std::vector<int> connections;
    const support::https_test_server server(support::game_chain().server, [&](const auto& request, auto& response) {
        std::unique_lock lock(mutex);
        ++arrived;
        connections.push_back(request.remote_port);
        both_arrived.notify_all();
        // Answer only once both requests are in, so the calls must be in flight together; the bound
        // keeps a client that serialises its calls from hanging the test.
        const bool together = both_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 2; });
        response.set_content(json{{"path", request.path}, {"together", together}}.dump(), "application/json");
    });
    // One connector's clients, as the program keeps them: each call in flight needs a client of its own.
    connector_clients clients{game_root_pem()};

    auto first = std::async(std::launch::async, [&] { return call(clients, connector::lcu, std::to_string(server.port()), "/first"); });
    auto second = std::async(std::launch::async, [&] { return call(clients, connector::lcu, std::to_string(server.port()), "/second"); });
    const command_result first_result = first.get();
    const command_result second_result = second.get();

    ASSERT_TRUE(first_result.ok()) << first_result.error();
    ASSERT_TRUE(second_result.ok()) << second_result.error();
    EXPECT_EQ(first_result.value(), (json{{"path", "/first"}, {"together", true}}));
    EXPECT_EQ(second_result.value(), (json{{"path", "/second"}, {"together", true}}));

    // Both clients were kept: a later call goes over one of their connections.
    ASSERT_TRUE(call(clients, connector::lcu, std::to_string(server.port()), "/third").ok());
    const std::lock_guard lock(mutex);
    ASSERT_EQ(connections.size(), 3U);
    EXPECT_NE(connections[0], connections[1]);
    EXPECT_TRUE(connections[2] == connections[0] || connections[2] == connections[1]);
}

TEST(LiveGame, AnswersOnPort2999OfTheLoopbackAddress) {
    const support::https_test_server server(support::game_chain().server,
                                            reply_with(200, R"({"allPlayers": [{"championName": "Annie"}]})"), 2999);
    if (!server.listening()) GTEST_SKIP() << "127.0.0.1:2999 is in use by another program; cannot test the fixed port";

    connector_clients clients{game_root_pem()};
    const command_result result = live_get("/liveclientdata/allgamedata", live_origin, clients.live);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()["allPlayers"][0]["championName"], "Annie");
}

TEST(Proxy, SettingsFromTheEnvironmentAreNotUsedForLoopback) {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(support::closed_port());
    const support::scoped_environment_variable https_proxy("https_proxy", proxy);
    const support::scoped_environment_variable all_proxy("ALL_PROXY", proxy);
    const support::scoped_environment_variable no_proxy("NO_PROXY", std::nullopt);
    const support::scoped_environment_variable no_proxy_lower("no_proxy", std::nullopt);
    const support::https_test_server server(support::game_chain().server, reply_with(200, "[]"));

    const command_result result = call(connector::live, server.port(), "/liveclientdata/allgamedata");

    ASSERT_TRUE(result.ok()) << result.error();
}

// ---------------------------------------------------------------------------------------------
// Response size: the body is read up to a limit and no further, whether the server declares its
// length, sends it in chunks or never stops.

constexpr std::size_t response_limit = response_body_limit;
const std::string too_large = "error decoding response body: larger than 4 MiB";

enum class body_shape { declared_length, chunked, endless };

struct size_case {
    const char* name;
    body_shape shape;
    std::size_t size;  // for declared_length and chunked
    bool fits;
};

class ResponseSize : public ::testing::TestWithParam<std::tuple<connector, size_case>> {};

// A JSON array of `size` bytes holding one long string.
std::string array_of_size(std::size_t size) { return "[\"" + std::string(size - 4, 'a') + "\"]"; }

TEST_P(ResponseSize, EndsAtTheLimit) {
    const auto& [which, c] = GetParam();
    const support::https_test_server server(support::game_chain().server, [c](const auto&, httplib::Response& response) {
        if (c.shape == body_shape::declared_length) {
            response.set_content(array_of_size(c.size), "application/json");
            return;
        }
        auto body = std::make_shared<std::string>(c.shape == body_shape::chunked ? array_of_size(c.size) : "[");
        response.set_chunked_content_provider("application/json", [body, c](std::size_t offset, httplib::DataSink& sink) {
            if (c.shape == body_shape::endless) {
                const std::string chunk(64 * 1024, ' ');
                return sink.write(chunk.data(), chunk.size());
            }
            const std::size_t length = std::min<std::size_t>(64 * 1024, body->size() - offset);
            if (length == 0) {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, length);
        });
    });

    const command_result result = call(which, server.port(), "/liveclientdata/allgamedata");

    if (c.fits) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(result.value().is_array());
        return;
    }
    ASSERT_FALSE(result.ok()) << result.value().size();
    EXPECT_EQ(result.error(), too_large);
}

const auto response_size_name = [](const auto& test) {
    return std::string(service_name(std::get<0>(test.param))) + "_" + std::get<1>(test.param).name;
};

// Both connectors share the client; a body of exactly the limit goes through the one with the
// longer time limit, so that a slow (sanitizer) build still reads it in time.
INSTANTIATE_TEST_SUITE_P(
    AtLimit, ResponseSize,
    ::testing::Combine(::testing::Values(connector::lcu),
                       ::testing::Values(size_case{"declared", body_shape::declared_length, response_limit, true},
                                         size_case{"chunked", body_shape::chunked, response_limit, true})),
    response_size_name);

INSTANTIATE_TEST_SUITE_P(
    PastLimit, ResponseSize,
    ::testing::Combine(::testing::Values(connector::lcu, connector::live),
                       ::testing::Values(size_case{"declared", body_shape::declared_length, response_limit + 1, false},
                                         size_case{"chunked", body_shape::chunked, response_limit + 1, false},
                                         size_case{"endless", body_shape::endless, 0, false})),
    response_size_name);

// ---------------------------------------------------------------------------------------------
// Connections kept between calls: each connector reuses its own, and only while they are sound.

// A server that logs each request and answers with its path as a JSON string.
httplib::Server::Handler log_and_echo(support::request_log& log) {
    return [&log](const httplib::Request& request, httplib::Response& response) {
        log.record(request);
        response.set_content(json(request.path).dump(), "application/json");
    };
}

class KeptConnections : public ::testing::TestWithParam<connector> {};

TEST_P(KeptConnections, CallsInARowShareOneConnection) {
    support::request_log log;
    const support::https_test_server server(support::game_chain().server, log_and_echo(log));
    connector_clients clients{game_root_pem()};

    for (const char* path : {"/a", "/b", "/c"}) {
        const command_result result = call(clients, GetParam(), std::to_string(server.port()), path);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), json(path));
    }

    const auto requests = log.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].remote_port, requests[0].remote_port);
    EXPECT_EQ(requests[2].remote_port, requests[0].remote_port);
}

// The game (or its client) restarts on the same port: the kept connection is dead, and the next
// call connects again; the client API's call carries the new lockfile's password, and only that.
TEST_P(KeptConnections, ACallAfterTheServerRestartedConnectsAgain) {
    support::request_log log;
    auto server = std::make_unique<support::https_test_server>(support::game_chain().server, log_and_echo(log));
    const std::string port = std::to_string(server->port());
    connector_clients clients{game_root_pem()};
    ASSERT_TRUE(call(clients, GetParam(), port, "/before", "old-password").ok());

    server.reset();
    server = std::make_unique<support::https_test_server>(support::game_chain().server, log_and_echo(log), std::stoi(port));
    ASSERT_TRUE(server->listening());
    const command_result result = call(clients, GetParam(), port, "/after", "new-password");

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), json("/after"));
    const auto requests = log.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_NE(requests[1].remote_port, requests[0].remote_port);
    if (GetParam() == connector::lcu) {
        EXPECT_EQ(requests[1].headers.find("Authorization")->second, "Basic " + base64("riot:new-password"));
    }
}

// A failed status still reads its body to the end, so its connection is kept; a transfer cut
// short (a body past the limit, one that never ends) leaves its client and connection behind. Either
// way the next call gets the whole of its own answer.
TEST_P(KeptConnections, ACallAfterAFailedOneGetsItsWholeAnswer) {
    enum class fault { failed_status_with_body, body_past_the_limit, endless_body };
    for (const auto& [kind, connection_kept] : {std::pair{fault::failed_status_with_body, true}, std::pair{fault::body_past_the_limit, false},
                                               std::pair{fault::endless_body, false}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        support::request_log log;
        const support::https_test_server server(support::game_chain().server, [&log, kind](const auto& request, httplib::Response& response) {
            log.record(request);
            if (request.path != "/fails") {
                response.set_content(json(request.path).dump(), "application/json");
            } else if (kind == fault::failed_status_with_body) {
                response.status = 404;
                response.set_content(std::string(64 * 1024, ' ') + "{}", "application/json");
            } else if (kind == fault::body_past_the_limit) {
                response.set_content(array_of_size(response_body_limit + 1), "application/json");
            } else {
                response.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
                    const std::string chunk(64 * 1024, ' ');
                    return sink.write(chunk.data(), chunk.size());
                });
            }
        });
        const std::string port = std::to_string(server.port());
        connector_clients clients{game_root_pem()};
        ASSERT_TRUE(call(clients, GetParam(), port, "/first").ok());

        EXPECT_FALSE(call(clients, GetParam(), port, "/fails").ok());
        const command_result result = call(clients, GetParam(), port, "/next");

        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), json("/next"));
        const auto requests = log.requests();
        ASSERT_EQ(requests.size(), 3U);
        EXPECT_EQ(requests[2].remote_port == requests[1].remote_port, connection_kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Connectors, KeptConnections, ::testing::Values(connector::lcu, connector::live),
                         [](const auto& test) { return std::string(service_name(test.param)); });

// A request with the client API's password, then one without any, to one server. Through the two
// connectors (both APIs on one port, as the live game could take a port the client left): the
// connection that carried the password never carries the live API's request. Through one pool: the
// client keeps its connection, but not the password.
TEST(Credentials, EndWithTheirRequest) {
    for (const bool one_pool : {false, true}) {
        SCOPED_TRACE(one_pool ? "one pool" : "the two connectors");
        support::request_log log;
        const support::https_test_server server(support::game_chain().server, log_and_echo(log));
        const std::string port = std::to_string(server.port());
        if (one_pool) {
            client_pool clients{live_time_limit, game_root_pem()};
            ASSERT_TRUE(std::holds_alternative<http_response>(clients.get(server.origin() + "/with", basic_credentials{"riot", test_password})));
            ASSERT_TRUE(std::holds_alternative<http_response>(clients.get(server.origin() + "/without")));
        } else {
            connector_clients clients{game_root_pem()};
            ASSERT_TRUE(call(clients, connector::lcu, port, "/with").ok());
            ASSERT_TRUE(call(clients, connector::live, port, "/without").ok());
        }

        const auto requests = log.requests();
        ASSERT_EQ(requests.size(), 2U);
        EXPECT_EQ(requests[0].headers.count("Authorization"), 1U);
        EXPECT_EQ(requests[1].headers.count("Authorization"), 0U);
        EXPECT_EQ(requests[1].remote_port == requests[0].remote_port, one_pool);
    }
}

// ---------------------------------------------------------------------------------------------
// Failures decided before any request, and the password never reaching a failure text.

TEST(EarlyFailures, BadPathAndMissingLockfileSendNothing) {
    support::request_log log;
    const support::https_test_server server(support::game_chain().server, [&log](const auto& request, auto& response) {
        log.record(request);
        response.set_content("{}", "application/json");
    });

    EXPECT_EQ(call(connector::lcu, server.port(), "lol-gameflow/v1/gameflow-phase").error(), "bad-path");
    EXPECT_EQ(call(connector::lcu, server.port(), "").error(), "bad-path");
    EXPECT_EQ(call(connector::live, server.port(), "liveclientdata/allgamedata").error(), "bad-path");
    EXPECT_EQ(call(connector::live, server.port(), "").error(), "bad-path");
    connector_clients clients{game_root_pem()};
    EXPECT_EQ(lcu_get("/lol-gameflow/v1/gameflow-phase", {}, clients.lcu).error(), "lockfile-not-found");
    EXPECT_TRUE(log.requests().empty());
}

// A port field that is not a plain number would reshape the URL: an empty one sends the password to
// port 443, "/x?" or "#" after the number changes or drops the request's path. Such a lockfile does
// not parse, so nothing is sent anywhere.
TEST(EarlyFailures, LockfilePortThatIsNotAPlainNumberSendsNothing) {
    support::request_log log;
    const support::https_test_server server(support::game_chain().server, [&log](const auto& request, auto& response) {
        log.record(request);
        response.set_content("{}", "application/json");
    });
    const std::string port = std::to_string(server.port());

    for (const std::string& field : {std::string(), port + "/x?", port + "#", port + "/../", " " + port}) {
        SCOPED_TRACE("port field \"" + field + "\"");
        const command_result result = call(connector::lcu, field, "/lol-gameflow/v1/gameflow-phase");
        ASSERT_FALSE(result.ok()) << result.value();
        EXPECT_EQ(result.error(), "lockfile-not-found");
    }
    EXPECT_TRUE(log.requests().empty());
}

struct password_case {
    const char* name;
    std::string port;  // the lockfile's port field; "{server}" / "{other}" / "{closed}" stand for real ports
    int status;
    std::string body;
    std::string failure_part;
};

class PasswordNeverInFailure : public ::testing::TestWithParam<password_case> {};

TEST_P(PasswordNeverInFailure, WhateverFails) {
    const support::https_test_server server(support::game_chain().server,
                                            reply_with(GetParam().status, GetParam().body));
    const support::https_test_server other(support::other_chain().server, reply_with(200, "{}"));
    std::string port = GetParam().port;
    if (port == "{server}") port = std::to_string(server.port());
    if (port == "{other}") port = std::to_string(other.port());
    if (port == "{closed}") port = std::to_string(support::closed_port());

    const command_result result = call(connector::lcu, port, "/lol-gameflow/v1/gameflow-phase");

    ASSERT_FALSE(result.ok()) << result.value();
    EXPECT_THAT(result.error(), HasSubstr(GetParam().failure_part));
    EXPECT_THAT(result.error(), Not(HasSubstr(test_password)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordNeverInFailure,
    ::testing::Values(
        password_case{"status", "{server}", 401, "{}", "lcu 401 Unauthorized"},
        password_case{"body_echoing_the_password", "{server}", 200, std::string("riot:") + std::string(test_password),
                      "error decoding response body"},
        password_case{"tls", "{other}", 200, "{}", "SSL certificate problem"},
        password_case{"nothing_listening", "{closed}", 200, "{}", "Failed to connect"},
        password_case{"port_not_a_number", "54a21", 200, "{}", "lockfile-not-found"},
        // "1@example.org" after "127.0.0.1:" would make example.org the host.
        password_case{"port_moving_the_host", "1@example.org", 200, "{}", "lockfile-not-found"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// The program's own commands: lockfile from the environment variable, then the install folders.

TEST(DefaultCommands, LcuGetReadsTheLockfileNamedByTheEnvironment) {
    const support::temp_folder folder;
    const auto lockfile =
        folder.write("lockfile", "LeagueClient:8120:" + std::to_string(support::closed_port()) + ":pw:https");
    connector_clients clients{game_root_pem()};
    {
        const support::scoped_environment_variable unset("REVAVUZAD_EVIDIRAD", std::nullopt);
        const auto candidates = program_lockfile_candidates();
        EXPECT_EQ(lcu_get("/lol-gameflow/v1/gameflow-phase", candidates, clients.lcu).error(), "lockfile-not-found");
        EXPECT_EQ(lcu_get("lol-gameflow/v1/gameflow-phase", candidates, clients.lcu).error(), "bad-path");
    }
    const support::scoped_environment_variable named("REVAVUZAD_EVIDIRAD", lockfile.string());
    const command_result result = lcu_get("/lol-gameflow/v1/gameflow-phase", program_lockfile_candidates(), clients.lcu);
    ASSERT_FALSE(result.ok());
    // The lockfile was found: the call went as far as connecting to its (closed) port.
    EXPECT_THAT(result.error(), HasSubstr("Failed to connect"));
}

#ifndef _WIN32  // on Windows they are the real candidates (the platform tests)
// On Linux the game's Windows install folders name nothing: looked up as they stand, they would be
// relative paths under whatever the working folder is.
TEST(DefaultCommands, LcuGetLooksInNoWindowsFolder) {
    const support::temp_folder folder;
    for (const char* install : {R"(C:\Riot Games\League of Legends)", R"(D:\Riot Games\League of Legends)",
                                R"(C:\Program Files\Riot Games\League of Legends)"}) {
        folder.write(std::filesystem::path(install) / "lockfile",
                     "LeagueClient:8120:" + std::to_string(support::closed_port()) + ":pw:https");
    }
    const support::scoped_environment_variable unset("REVAVUZAD_EVIDIRAD", std::nullopt);
    const support::scoped_working_folder working(folder.path());
    connector_clients clients{game_root_pem()};

    EXPECT_EQ(lcu_get("/lol-gameflow/v1/gameflow-phase", program_lockfile_candidates(), clients.lcu).error(),
              "lockfile-not-found");
}
#endif

}  // namespace
}  // namespace rarezaru::commands
