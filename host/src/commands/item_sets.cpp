/*
 * Checks the page's item set, merges it into the document the game client holds, and writes that
 * document back. send_item_set drives the order: validate, find credentials, read the summoner for
 * its id, read the document at that id's path, merge, PUT. Each step needs the one before it, and
 * the first failure ends the call. The helpers that build JSON use throwing lookups, so they rely
 * on item_set_problem having accepted the set first.
 */
#include "commands/item_sets.hpp"

#include "commands/connectors.hpp"
#include "commands/json_reply.hpp"
#include "commands/lockfile.hpp"
#include "commands/status_text.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <variant>

namespace rarezaru::commands {
namespace {

// The length bound keeps overlong ids out, and empty text is refused because all_of alone would
// accept it.
bool is_digits(std::string_view text, std::size_t max_length) {
    return !text.empty() && text.size() <= max_length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The problem of one member, or nothing when `holds` says it is what it should be.
std::optional<std::string> member_problem(const nlohmann::json& object, const std::string& path, std::string_view key,
                                          std::string_view expected, bool (*holds)(const nlohmann::json&)) {
    // The path is a ready prefix, either empty or ending in a dot: "blocks[0].items[1]." with key
    // "id" reports `blocks[0].items[1].id`.
    const auto found = object.find(key);
    if (found == object.end()) return "`" + path + std::string(key) + "` is missing";
    if (!holds(*found)) return "`" + path + std::string(key) + "` is not " + std::string(expected);
    return std::nullopt;
}

bool is_string(const nlohmann::json& value) { return value.is_string(); }

bool is_whole_numbers(const nlohmann::json& value) {
    // Parsed JSON stores non-negative integers as unsigned, so -1 and 1.0 both fail here. An empty
    // array passes.
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& n) { return n.is_number_unsigned(); });
}

// The id must be a JSON string: "3078" passes, the number 3078 does not.
bool is_item_id(const nlohmann::json& value) { return value.is_string() && is_digits(value.get_ref<const std::string&>(), 10); }

bool is_item_count(const nlohmann::json& value) {
    // The type test comes first, since reading a number out of a string would throw.
    return value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= 99;
}

bool is_non_empty_array(const nlohmann::json& value) { return value.is_array() && !value.empty(); }

std::optional<std::string> item_problem(const nlohmann::json& item, const std::string& path) {
    // Tested before the members, so that a wrong kind of value is reported as such and not as a
    // missing "id".
    if (!item.is_object()) return "`" + path + "` is not an object";
    if (auto problem = member_problem(item, path + ".", "id", "a string of digits", is_item_id)) return problem;
    return member_problem(item, path + ".", "count", "a whole number from 1 to 99", is_item_count);
}

std::optional<std::string> block_problem(const nlohmann::json& block, const std::string& path) {
    if (!block.is_object()) return "`" + path + "` is not an object";
    if (auto problem = member_problem(block, path + ".", "type", "a string", is_string)) return problem;
    if (auto problem = member_problem(block, path + ".", "items", "a non-empty array", is_non_empty_array)) return problem;
    const auto& items = block.at("items");
    // Stops at the first bad item, whose index goes into the message.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (auto problem = item_problem(items[i], path + ".items[" + std::to_string(i) + "]")) return problem;
    }
    return std::nullopt;
}

// Copies only the members that were checked, so anything else the page put in a block or item is
// dropped here and never reaches the client.
nlohmann::ordered_json written_block(const nlohmann::json& block) {
    auto items = nlohmann::ordered_json::array();
    for (const auto& item : block.at("items")) items.push_back({{"id", item.at("id")}, {"count", item.at("count")}});
    return {{"type", block.at("type")}, {"items", std::move(items)}, {"showIfSummonerSpell", ""}, {"hideIfSummonerSpell", ""}};
}

// A set with no uid, or one that isn't a string, counts as the player's own and is therefore kept.
bool is_ours(const nlohmann::ordered_json& set) {
    const auto uid = set.find("uid");
    return uid != set.end() && uid->is_string() && uid->get_ref<const std::string&>().starts_with(item_set_uid_prefix);
}

// A step's failure, or its answer's value.
using step = std::variant<command_result, nlohmann::ordered_json>;

step get_value(client_pool& lcu_clients, const std::string& url, const basic_credentials& auth,
               std::chrono::steady_clock::time_point deadline) {
    command_result answer = json_reply(lcu_clients.get(url, auth), "lcu", deadline);
    // Passes the failure on with its kind and text unchanged, so the caller can return it as it
    // is.
    if (!answer.ok()) return answer;
    return answer.value();
}

}  // namespace

std::string item_sets_path(std::string_view summoner_id) {
    return "/lol-item-sets/v1/item-sets/" + std::string(summoner_id) + "/sets";
}

std::optional<std::string> item_set_problem(const nlohmann::json& set) {
    if (!set.is_object()) return "the item set is not an object";
    // Measured on the compact JSON text, before the blocks are walked: 4096 bytes pass, 4097 are
    // refused.
    if (set.dump().size() > item_set_size_limit) {
        return "the item set is larger than " + std::to_string(item_set_size_limit / 1024) + " KiB";
    }
    if (auto problem = member_problem(set, "", "title", "a string", is_string)) return problem;
    if (auto problem = member_problem(set, "", "associatedChampions", "an array of whole numbers", is_whole_numbers)) return problem;
    if (auto problem = member_problem(set, "", "associatedMaps", "an array of whole numbers", is_whole_numbers)) return problem;
    if (auto problem = member_problem(set, "", "blocks", "a non-empty array", is_non_empty_array)) return problem;
    const auto& blocks = set.at("blocks");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (auto problem = block_problem(blocks[i], "blocks[" + std::to_string(i) + "]")) return problem;
    }
    return std::nullopt;
}

nlohmann::ordered_json written_item_set(const nlohmann::json& set) {
    auto blocks = nlohmann::ordered_json::array();
    for (const auto& block : set.at("blocks")) blocks.push_back(written_block(block));
    // The uid is fixed here and not taken from the page, so the next call recognises this set by
    // its prefix and replaces it.
    return {{"uid", item_set_uid},
            {"title", set.at("title")},
            {"type", "custom"},
            {"map", "any"},
            {"mode", "any"},
            {"sortrank", 0},
            {"startedFrom", "blank"},
            {"associatedChampions", set.at("associatedChampions")},
            {"associatedMaps", set.at("associatedMaps")},
            {"blocks", std::move(blocks)},
            {"preferredItemSlots", nlohmann::ordered_json::array()}};
}

std::optional<std::string> summoner_id_of(const nlohmann::ordered_json& summoner) {
    if (!summoner.is_object()) return std::nullopt;
    const auto id = summoner.find("summonerId");
    if (id == summoner.end()) return std::nullopt;
    // A negative number is not stored as unsigned, so it falls through to the refusal at the end.
    if (id->is_number_unsigned()) return std::to_string(id->get<std::uint64_t>());
    // Twenty digits is the length of the largest 64-bit unsigned number. Allowing digits alone
    // means the text can't add a slash or a query to the request path.
    if (id->is_string() && is_digits(id->get_ref<const std::string&>(), 20)) return id->get<std::string>();
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> with_item_set(nlohmann::ordered_json document, nlohmann::ordered_json set) {
    if (!document.is_object()) return std::nullopt;
    const auto sets = document.find("itemSets");
    if (sets == document.end() || !sets->is_array()) return std::nullopt;
    // All entries are checked before any is moved, so one odd entry refuses the whole document
    // instead of being dropped or rewritten.
    if (!std::all_of(sets->begin(), sets->end(), [](const auto& each) { return each.is_object(); })) return std::nullopt;
    auto kept = nlohmann::ordered_json::array();
    for (auto& each : *sets) {
        // Every set with the prefix is left out, not just the first, so earlier duplicates
        // collapse into one.
        if (!is_ours(each)) kept.push_back(std::move(each));
    }
    // With sets A, rarezaru-plan, B the result is A, B and the new set: the player's sets keep
    // their order.
    kept.push_back(std::move(set));
    *sets = std::move(kept);
    return document;
}

command_result send_item_set(const nlohmann::json& set, std::span<const std::filesystem::path> lockfile_candidates,
                             client_pool& lcu_clients) {
    // Comes first, so a bad set costs no file read or request.
    if (auto problem = item_set_problem(set)) return command_result::failure(failure_kind::bad_item_set, "item set refused: " + *problem);
    // Each request has the client's time limit; the parses count against one deadline for the call.
    const auto deadline = std::chrono::steady_clock::now() + lcu_time_limit;
    // Read once and used for all three requests, so they share one port and password.
    const auto credentials = find_lcu_credentials(lockfile_candidates);
    if (!credentials) return command_result::failure(failure_kind::lockfile_not_found);
    const std::string origin = "https://127.0.0.1:" + credentials->port;
    const basic_credentials auth{lcu_user, credentials->password};

    auto summoner = get_value(lcu_clients, origin + std::string(current_summoner_path), auth, deadline);
    if (auto* failed = std::get_if<command_result>(&summoner)) return std::move(*failed);
    const auto summoner_id = summoner_id_of(std::get<nlohmann::ordered_json>(summoner));
    // Without a valid id there is no path to read from or write to.
    if (!summoner_id) return command_result::failure(failure_kind::bad_summoner);

    const std::string url = origin + item_sets_path(*summoner_id);
    auto document = get_value(lcu_clients, url, auth, deadline);
    if (auto* failed = std::get_if<command_result>(&document)) return std::move(*failed);
    // The PUT replaces everything the client holds, so the body must be built from the document
    // just read and not from our set alone.
    auto written = with_item_set(std::move(std::get<nlohmann::ordered_json>(document)), written_item_set(set));
    if (!written) return command_result::failure(failure_kind::bad_item_sets);

    // Invalid UTF-8 is replaced because dump would otherwise throw on it.
    const auto outcome = lcu_clients.put_json(url, written->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), auth);
    if (const auto* failure = std::get_if<client_failure>(&outcome)) {
        return command_result::failure(failure_kind::transport, failure->description);
    }
    // Only the status decides success here; the body of the PUT's answer is not parsed, so it
    // needn't be JSON.
    const long status = std::get<http_response>(outcome).status;
    if (status < 200 || status > 299) return command_result::failure(failure_kind::http_status, status_failure_text("lcu", status));
    return command_result::success(nullptr);
}

}  // namespace rarezaru::commands
