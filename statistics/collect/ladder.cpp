/*
 * Walks the chosen tiers and gathers their players into the run's state and journal. read_ladder
 * describes one page at a time and read_page settles it, from the record of pages already read or
 * by a request; the outcome decides whether to go on, leave the division or stop. One set of known
 * players serves the whole walk, so a player met twice is kept once. A refused key ends the walk
 * with an exception.
 */
#include "ladder.hpp"

#include "interface_names.hpp"

#include <simdjson.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace rarezaru::collect {
namespace {

// Both listed and empty mean that the page was read; only listed makes read_ladder ask for the
// next one. After failed the walk goes on elsewhere but the ladder stays incomplete, and stopped
// ends the walk.
enum class page_outcome { listed, empty, failed, stopped };

// The ladder's players, each as "p:PUUID" or, for answers that carry only the older id, "s:ID".
std::optional<std::string> player_of(simdjson::dom::element entry) {
    std::string_view text;
    // The puuid wins when an entry carries both ids. One that fails the token check drops the
    // entry, without falling back on summonerId.
    if (entry["puuid"].get_string().get(text) == simdjson::SUCCESS) {
        std::string puuid(text);
        return plain_token(puuid, true) ? std::optional("p:" + puuid) : std::nullopt;
    }
    if (entry["summonerId"].get_string().get(text) == simdjson::SUCCESS) {
        std::string id(text);
        return plain_token(id, true) ? std::optional("s:" + id) : std::nullopt;
    }
    return std::nullopt;
}

struct ladder_page {
    std::string tier;
    std::string name;    // as the state file records it: "challenger", "diamond/I/3"
    std::string method;  // the interface's method, for its limits
    std::string path;
    bool league = false;  // the entries sit in a league object, not in a bare list
};

page_outcome read_page(collection& run, std::set<std::string>& seen, const ladder_page& page) {
    // The recorded entry count stands in for the answer. A recorded 0 still ends its division, so
    // a resumed walk takes the same path without repeating the request.
    if (auto recorded = run.state.ladder_pages.find(page.name); recorded != run.state.ladder_pages.end()) {
        return recorded->second == 0 ? page_outcome::empty : page_outcome::listed;
    }
    reply answer = run.client.get({run.options.platform_base, page.method, page.path});
    if (answer.fault == failure::stopped) return page_outcome::stopped;
    if (answer.fault == failure::key_refused) throw std::runtime_error(answer.reason);
    simdjson::dom::parser parser;
    simdjson::dom::array entries;
    auto root = parser.parse(answer.body);
    // simdjson carries an error along the chain, so a body that is not JSON, a missing "entries"
    // and a value that is no array all end in this branch.
    if (answer.fault != failure::none ||
        (page.league ? root["entries"] : root).get_array().get(entries) != simdjson::SUCCESS) {
        ++run.summary.failed["ladder " + page.tier + ": " +
                             (answer.reason.empty() ? "an answer of another shape" : answer.reason)];
        return page_outcome::failed;
    }
    for (auto entry : entries) {
        auto player = player_of(entry);
        if (!player || !seen.insert(*player).second) continue;
        run.journal.append("player", *player);
        run.state.players.push_back(*player);
    }
    // The page is recorded after its players. If the run breaks off in between, the page is asked
    // for again and the players already known are skipped. The count is of entries, not of new
    // players: a page of 200 known players is recorded as 200 and does not pass for the empty last
    // page.
    run.journal.append("ladder-page", page.name + " " + std::to_string(entries.size()));
    run.state.ladder_pages[page.name] = entries.size();
    return entries.size() == 0 ? page_outcome::empty : page_outcome::listed;
}

}  // namespace

step read_ladder(collection& run) {
    const std::string queue = queue_name(run.options.queue);
    std::set<std::string> seen(run.state.players.begin(), run.state.players.end());
    // A page that could not be read leaves the ladder to be read again by the next run.
    bool complete = true;
    for (const auto& tier : run.options.tiers) {
        if (tier == "challenger" || tier == "grandmaster" || tier == "master") {
            const auto outcome = read_page(run, seen, {tier, tier, tier + "leagues",
                                                       "/lol/league/v4/" + tier + "leagues/by-queue/" + queue, true});
            if (outcome == page_outcome::stopped) return step::stopped;
            complete = complete && outcome != page_outcome::failed;
            continue;
        }
        std::string upper = tier;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const char* division : {"I", "II", "III", "IV"}) {
            // The number of pages is not known beforehand, so the loop has no bound of its own and
            // ends at the first page that is empty or fails. For diamond, division I, page 3, the
            // name is "diamond/I/3" and the path ends in "/DIAMOND/I?page=3".
            for (int number = 1;; ++number) {
                const std::string page = std::to_string(number);
                const auto outcome = read_page(
                    run, seen,
                    {tier, tier + "/" + division + "/" + page, "entries",
                     "/lol/league/v4/entries/" + queue + "/" + upper + "/" + division + "?page=" + page, false});
                if (outcome == page_outcome::stopped) return step::stopped;
                if (outcome == page_outcome::failed) complete = false;
                if (outcome != page_outcome::listed) break;
            }
        }
    }
    // One failed page is enough to withhold this record, yet the step still returns finished.
    if (complete) {
        run.journal.append("ladder-complete", "");
        run.state.ladder_complete = true;
    }
    return step::finished;
}

}  // namespace rarezaru::collect
