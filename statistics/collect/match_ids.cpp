/*
 * Turns one player of the ladder into match ids in the run's state and journal. An "s:" player
 * takes two requests, one for the puuid and one for the list, and a "p:" player only the second. A
 * failed answer is counted, and its kind decides whether the player is marked as read; a stop or a
 * refused key leaves the player unmarked.
 */
#include "match_ids.hpp"

#include "interface_names.hpp"

#include <simdjson.h>

#include <stdexcept>

namespace rarezaru::collect {
namespace {

// Also called for failures that are final, so a player in players_done need not have given any
// ids.
void player_read(collection& run, const std::string& player) {
    run.journal.append("player-done", player);
    run.state.players_done.insert(player);
}

// Counts a failed answer; one that will not change is final for this player.
void player_failed(collection& run, const std::string& player, const std::string& what, const reply& answer) {
    ++run.summary.failed[what + ": " + (answer.reason.empty() ? "an answer of another shape" : answer.reason)];
    // An answer that arrived but has the wrong shape carries no fault, so it marks the player as
    // read too.
    if (answer.fault != failure::passing) player_read(run, player);
}

}  // namespace

step read_match_ids(collection& run, const std::string& player) {
    simdjson::dom::parser parser;
    // Cuts off the two-character prefix. For an "s:" player this holds the summoner id until the
    // lookup replaces it.
    std::string puuid = player.substr(2);
    if (player.rfind("s:", 0) == 0) {
        reply answer = run.client.get({run.options.platform_base, "summoner",
                                       "/lol/summoner/v4/summoners/" + percent_encoded(puuid)});
        if (answer.fault == failure::stopped) return step::stopped;
        if (answer.fault == failure::key_refused) throw std::runtime_error(answer.reason);
        std::string_view text;
        if (answer.fault != failure::none ||
            parser.parse(answer.body)["puuid"].get_string().get(text) != simdjson::SUCCESS ||
            !plain_token(std::string(text), true)) {
            player_failed(run, player, "player", answer);
            return step::finished;
        }
        // The view points into the parser's memory, which the next parse reuses, so the text is
        // copied out.
        puuid = std::string(text);
    }
    reply answer = run.client.get({run.options.regional_base, "match-ids",
                                   "/lol/match/v5/matches/by-puuid/" + percent_encoded(puuid) + "/ids?queue=" +
                                       std::to_string(run.options.queue) + "&startTime=" +
                                       std::to_string(run.options.since) + "&start=0&count=100"});
    if (answer.fault == failure::stopped) return step::stopped;
    if (answer.fault == failure::key_refused) throw std::runtime_error(answer.reason);
    simdjson::dom::array ids;
    if (answer.fault != failure::none || parser.parse(answer.body).get_array().get(ids) != simdjson::SUCCESS) {
        player_failed(run, player, "match list", answer);
        return step::finished;
    }
    for (auto element : ids) {
        std::string_view text;
        if (element.get_string().get(text) != simdjson::SUCCESS || !match_id_shape(std::string(text))) {
            ++run.summary.failed["match list: an id of another shape"];
            continue;
        }
        std::string id(text);
        // Players of the same game each list its id. Only the first insert succeeds, which keeps
        // the list free of duplicates and in the order found.
        if (run.state.matches_known.insert(id).second) {
            run.state.matches.push_back(id);
            run.journal.append("match", id);
            ++run.summary.ids;
        }
    }
    // Marked only after the ids are recorded, so a break in between means reading the player
    // again, not losing ids.
    player_read(run, player);
    ++run.summary.players;
    return step::finished;
}

}  // namespace rarezaru::collect
