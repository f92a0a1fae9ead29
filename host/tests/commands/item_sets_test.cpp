// Writing the item set against a real HTTPS server on loopback that stands in for the game client.
#include "commands/connectors.hpp"
#include "commands/item_sets.hpp"

#include "loopback_servers.hpp"
#include "test_certificates.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace rarezaru::commands {
namespace {

namespace support = rarezaru::commands::testing;
using nlohmann::json;
using nlohmann::ordered_json;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view test_password = "It3m-S3ts-Pa55";
// "riot:" and the password, in base64: the header the client's API takes.
constexpr std::string_view test_authorization = "Basic cmlvdDpJdDNtLVMzdHMtUGE1NQ==";
const std::string sets_path = "/lol-item-sets/v1/item-sets/2468013579/sets";

// The player's document as the client answers it: two sets of their own, with members in the
// client's order (not sorted) and values of every kind, and one set an earlier run of Rarezaru wrote.
const std::string player_document = R"({"accountId":2468013579,"itemSets":[)"
                                    R"({"uid":"0b6d1c2e-own-one","title":"My Jinx","type":"custom","map":"SR","mode":"any",)"
                                    R"("sortrank":2.5,"associatedChampions":[222],"associatedMaps":[11],)"
                                    R"("blocks":[{"type":"Start","items":[{"id":"1055","count":1},{"id":"2003","count":1}],)"
                                    R"("showIfSummonerSpell":"","hideIfSummonerSpell":""}],"preferredItemSlots":[],"startedFrom":"blank"},)"
                                    R"({"uid":"rarezaru-plan","title":"Rarezaru vs Old","blocks":[]},)"
                                    R"({"zeta":null,"uid":"4f1a-own-two","title":"Anyone \u00e9","nested":{"b":[true,false],"a":{}},)"
                                    R"("blocks":[{"type":"","items":[]}]}],"timestamp":1734400000000})";

// A set of the shape the page sends: the plan's six items, one block of counters.
json page_set() {
    return json::parse(R"({"title":"Rarezaru vs Zed, Aatrox","associatedChampions":[222],"associatedMaps":[11],)"
                       R"("blocks":[{"type":"Plan","items":[{"id":"6672","count":1},{"id":"3006","count":1},)"
                       R"({"id":"3031","count":1},{"id":"3094","count":1},{"id":"3036","count":1},{"id":"3026","count":1}]},)"
                       R"({"type":"Counters: armor","items":[{"id":"3026","count":1}]}]})");
}

struct received {
    std::string method;
    std::string path;
    std::string body;
};

// The client's local API: what it answers to the current summoner and to the document, and what
// it answers to a PUT; every request it receives is kept.
struct fake_client {
    std::string summoner = R"({"accountId":2468013579,"displayName":"Player","summonerId":2468013579})";
    std::string document = player_document;
    int put_status = 201;

    std::mutex mutex;
    std::vector<received> requests;

    std::vector<received> all() {
        const std::lock_guard lock{mutex};
        return requests;
    }

    httplib::Server::Handler handler() {
        return [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock{mutex};
                requests.push_back({request.method, request.path, request.body});
            }
            if (request.get_header_value("Authorization") != test_authorization) {
                response.status = 401;
                return;
            }
            if (request.method == "PUT") {
                response.status = put_status;
                return;
            }
            response.status = 200;
            if (request.path == current_summoner_path) return response.set_content(summoner, "application/json");
            if (request.path == sets_path) return response.set_content(document, "application/json");
            response.status = 404;
        };
    }
};

struct item_sets_fixture : ::testing::Test {
    fake_client client;
    support::https_test_server server{support::game_chain().server, client.handler()};
    support::temp_folder folder;
    std::vector<std::filesystem::path> candidates{folder.write(
        "lockfile", "LeagueClient:8120:" + std::to_string(server.port()) + ":" + std::string(test_password) + ":https\n")};
    connector_clients clients{support::game_chain().root.certificate_pem()};

    command_result send(const json& set) { return send_item_set(set, candidates, clients.lcu); }

    // The document the client was last given, parsed with its member order.
    ordered_json written() {
        ordered_json last = nullptr;
        for (const auto& request : client.all()) {
            if (request.method == "PUT") last = ordered_json::parse(request.body);
        }
        return last;
    }
};

TEST_F(item_sets_fixture, writes_the_set_beside_the_players_own_sets_as_they_were_read) {
    const auto result = send(page_set());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.json_text(), "null");

    const auto requests = client.all();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /lol-summoner/v1/current-summoner");
    EXPECT_EQ(requests[1].method + " " + requests[1].path, "GET " + sets_path);
    EXPECT_EQ(requests[2].method + " " + requests[2].path, "PUT " + sets_path);

    // The player's sets and the document's own members, equal as JSON values and in their order;
    // the earlier Rarezaru set gone, the new one last.
    const auto read = ordered_json::parse(player_document);
    const auto document = written();
    ASSERT_EQ(document["itemSets"].size(), 3U);
    EXPECT_EQ(document["itemSets"][0].dump(), read["itemSets"][0].dump());
    EXPECT_EQ(document["itemSets"][1].dump(), read["itemSets"][2].dump());
    EXPECT_EQ(document["accountId"], read["accountId"]);
    EXPECT_EQ(document["timestamp"], read["timestamp"]);
    std::vector<std::string> members;
    for (const auto& [key, value] : document.items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"accountId", "itemSets", "timestamp"}));

    const auto& ours = document["itemSets"][2];
    EXPECT_EQ(ours["uid"], "rarezaru-plan");
    EXPECT_EQ(ours["title"], "Rarezaru vs Zed, Aatrox");
    EXPECT_EQ(ours["associatedChampions"], ordered_json::array({222}));
    EXPECT_EQ(ours["associatedMaps"], ordered_json::array({11}));
    std::vector<std::string> plan;
    for (const auto& item : ours["blocks"][0]["items"]) plan.push_back(item["id"]);
    EXPECT_EQ(plan, (std::vector<std::string>{"6672", "3006", "3031", "3094", "3036", "3026"}));
    EXPECT_EQ(ours["blocks"][1]["type"], "Counters: armor");
}

TEST_F(item_sets_fixture, sending_again_leaves_one_set_of_its_own) {
    ASSERT_TRUE(send(page_set()).ok());
    client.document = written().dump();
    auto changed = page_set();
    changed["title"] = "Rarezaru vs Ahri";
    ASSERT_TRUE(send(changed).ok());
    const auto document = written();
    std::vector<std::string> titles;
    for (const auto& set : document["itemSets"]) titles.push_back(set["title"]);
    EXPECT_EQ(titles, (std::vector<std::string>{"My Jinx", "Anyone \u00e9", "Rarezaru vs Ahri"}));
}

// A wrong set is refused before the client is asked anything.
TEST_F(item_sets_fixture, refuses_a_set_of_the_wrong_shape_with_no_request_made) {
    auto over_the_cap = page_set();
    over_the_cap["title"] = std::string(item_set_size_limit, 'x');
    auto without_blocks = page_set();
    without_blocks.erase("blocks");
    auto numeric_id = page_set();
    numeric_id["blocks"][0]["items"][1]["id"] = 3006;
    auto zero_count = page_set();
    zero_count["blocks"][1]["items"][0]["count"] = 0;
    auto empty_blocks = page_set();
    empty_blocks["blocks"] = json::array();
    auto champion_name = page_set();
    champion_name["associatedChampions"] = json::array({"Jinx"});
    const struct {
        const char* name;
        json set;
        const char* failure;
    } cases[] = {
        {"over the cap", over_the_cap, "item set refused: the item set is larger than 4 KiB"},
        {"not an object", json::array({page_set()}), "item set refused: the item set is not an object"},
        {"without blocks", without_blocks, "item set refused: `blocks` is missing"},
        {"no block", empty_blocks, "item set refused: `blocks` is not a non-empty array"},
        {"an item id that is a number", numeric_id, "item set refused: `blocks[0].items[1].id` is not a string of digits"},
        {"a count of 0", zero_count, "item set refused: `blocks[1].items[0].count` is not a whole number from 1 to 99"},
        {"a champion by name", champion_name, "item set refused: `associatedChampions` is not an array of whole numbers"},
    };
    for (const auto& refused : cases) {
        const auto result = send(refused.set);
        ASSERT_FALSE(result.ok()) << refused.name;
        EXPECT_EQ(result.kind(), failure_kind::bad_item_set) << refused.name;
        EXPECT_EQ(result.error(), refused.failure) << refused.name;
    }
    EXPECT_TRUE(client.all().empty());
}

// Answers the host cannot build on stop the call before anything is written.
TEST_F(item_sets_fixture, refuses_a_summoner_or_document_it_cannot_read_with_nothing_written) {
    const struct {
        const char* name;
        std::string summoner;
        std::string document;
        failure_kind kind;
        const char* failure;
    } cases[] = {
        {"id with a letter", R"({"summonerId":"2468a"})", player_document, failure_kind::bad_summoner, "bad-summoner"},
        {"negative id", R"({"summonerId":-5})", player_document, failure_kind::bad_summoner, "bad-summoner"},
        {"id of a path", R"({"summonerId":"1/../../x"})", player_document, failure_kind::bad_summoner, "bad-summoner"},
        {"no id", R"({"displayName":"Player"})", player_document, failure_kind::bad_summoner, "bad-summoner"},
        {"sets not an array", R"({"summonerId":2468013579})", R"({"itemSets":{}})", failure_kind::bad_item_sets, "bad-item-sets"},
        {"a set not an object", R"({"summonerId":2468013579})", R"({"itemSets":[1]})", failure_kind::bad_item_sets, "bad-item-sets"},
        {"a list, not a document", R"({"summonerId":2468013579})", R"([])", failure_kind::bad_item_sets, "bad-item-sets"},
        {"not JSON", R"({"summonerId":2468013579})", R"({"itemSets":[)", failure_kind::bad_json, nullptr},
    };
    for (const auto& refused : cases) {
        client.summoner = refused.summoner;
        client.document = refused.document;
        const auto result = send(page_set());
        ASSERT_FALSE(result.ok()) << refused.name;
        EXPECT_EQ(result.kind(), refused.kind) << refused.name;
        if (refused.failure) {
            EXPECT_EQ(result.error(), refused.failure) << refused.name;
        }
    }
    for (const auto& request : client.all()) EXPECT_EQ(request.method, "GET") << request.path;
}

TEST_F(item_sets_fixture, a_refused_write_fails_with_its_status) {
    for (const auto& [status, failure] : std::vector<std::pair<int, std::string>>{
             {400, "lcu 400 Bad Request"}, {404, "lcu 404 Not Found"}, {500, "lcu 500 Internal Server Error"}}) {
        client.put_status = status;
        const auto result = send(page_set());
        ASSERT_FALSE(result.ok()) << status;
        EXPECT_EQ(result.kind(), failure_kind::http_status) << status;
        EXPECT_EQ(result.error(), failure) << status;
    }
}

TEST_F(item_sets_fixture, never_puts_the_password_in_a_failure_text) {
    std::vector<command_result> failures;
    client.put_status = 500;
    failures.push_back(send(page_set()));
    client.summoner = R"({"summonerId":"x"})";
    failures.push_back(send(page_set()));
    client.summoner = "not json";
    failures.push_back(send(page_set()));
    // A lockfile whose password the client refuses.
    const auto wrong = folder.write("wrong", "LeagueClient:8120:" + std::to_string(server.port()) + ":Wr0ng-" +
                                                 std::string(test_password) + ":https\n");
    const std::vector<std::filesystem::path> wrong_candidates{wrong};
    failures.push_back(send_item_set(page_set(), wrong_candidates, clients.lcu));
    // Nothing listens on the lockfile's port.
    const auto closed = folder.write("closed", "LeagueClient:8120:" + std::to_string(support::closed_port()) + ":" +
                                                   std::string(test_password) + ":https\n");
    const std::vector<std::filesystem::path> closed_candidates{closed};
    failures.push_back(send_item_set(page_set(), closed_candidates, clients.lcu));
    for (const auto& result : failures) {
        ASSERT_FALSE(result.ok());
        EXPECT_THAT(result.error(), Not(HasSubstr(test_password)));
    }
    EXPECT_EQ(failures[3].error(), "lcu 401 Unauthorized");
}

}  // namespace
}  // namespace rarezaru::commands
