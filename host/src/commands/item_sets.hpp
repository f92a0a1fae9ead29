#pragma once

#include "commands/client_pool.hpp"
#include "commands/command_result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Writing Rarezaru's one item set into the game client, where the in-game shop shows it. The
// command is narrow on purpose: the page hands one set, and the host alone decides what of the
// client's item-set document changes (only the set under its own uid prefix), so no page can touch
// the player's own sets.
namespace rarezaru::commands {

// Sets whose uid starts with this are Rarezaru's; every other set is the player's own.
inline constexpr std::string_view item_set_uid_prefix = "rarezaru-";
// The uid of the set this program writes.
inline constexpr std::string_view item_set_uid = "rarezaru-plan";
// Six items with their components, a few counter items and their labels come to about 1 KiB.
inline constexpr std::size_t item_set_size_limit = 4 * 1024;

inline constexpr std::string_view current_summoner_path = "/lol-summoner/v1/current-summoner";
// "/lol-item-sets/v1/item-sets/{summonerId}/sets": GET answers the whole document, PUT replaces it.
std::string item_sets_path(std::string_view summoner_id);

// Why `set` is not one item set of the shape the page may send, as "`blocks[0].items[1].id` is
// not a string of digits"; nothing when it is one. The shape: an object of at most
// item_set_size_limit bytes as JSON text with a string `title`, `associatedChampions` and
// `associatedMaps` (arrays of whole numbers) and a non-empty `blocks`, each block a string `type`
// and `items` of {"id": digits, "count": 1 to 99}. Other members are never read.
std::optional<std::string> item_set_problem(const nlohmann::json& set);

// The set as the client keeps it, from a set item_set_problem accepts: the members the shape names,
// under item_set_uid, with the members every custom set of the client's document has.
nlohmann::ordered_json written_item_set(const nlohmann::json& set);

// The summoner id of a current-summoner answer, as decimal digits: its `summonerId`, a whole
// number (or a string of digits). Nothing otherwise; the id goes into a request path.
std::optional<std::string> summoner_id_of(const nlohmann::ordered_json& summoner);

// The document with every set whose uid carries item_set_uid_prefix taken out and `set` added at
// the end; every other member and set as it was read, member order kept. Nothing when `document`
// is not the document's shape: an object whose `itemSets` is an array of objects.
std::optional<nlohmann::ordered_json> with_item_set(nlohmann::ordered_json document, nlohmann::ordered_json set);

// The command: checks `set` before any request, then on the client's local API (credentials from
// the first lockfile candidate that parses, as lcu_get) reads the current summoner and its item-set
// document and writes the document back whole with `set` as Rarezaru's one set. Answers null.
// Failures: bad_item_set (with the problem), lockfile_not_found, transport, http_status ("lcu 500
// Internal Server Error"), bad_json, bad_summoner, bad_item_sets; nothing is written after any of
// them. Blocks for up to three requests' time limits: run it on a worker.
command_result send_item_set(const nlohmann::json& set, std::span<const std::filesystem::path> lockfile_candidates,
                             client_pool& lcu_clients);

}  // namespace rarezaru::commands
