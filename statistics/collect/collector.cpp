/*
 * Runs a collection from its saved state to a summary. run_collection loads the state, refuses a
 * folder whose query differs, opens the journal and lets collect drive the ladder, match id and
 * record steps. These steps share one record of references, so they work on the same state,
 * journal and counts that run_collection holds. A stop comes back as a step value and a fatal
 * fault as a std::runtime_error; both still yield a summary.
 */
#include "collector.hpp"

#include "ladder.hpp"
#include "match_ids.hpp"
#include "progress_line.hpp"
#include "records.hpp"

#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace rarezaru::collect {
namespace {

// Gives text such as "euw1 queue=420 since=0 tiers=challenger,master", compared as a whole, so the
// order of the tiers counts. The number of games is left out, so a rerun may ask for more games in
// the same folder.
std::string query_of(const collect_options& options) {
    std::ostringstream query;
    query << options.platform << " queue=" << options.queue << " since=" << options.since << " tiers=";
    for (std::size_t i = 0; i < options.tiers.size(); ++i) query << (i ? "," : "") << options.tiers[i];
    return query.str();
}

// Ids found before a stop come first, then the ladder where it is not yet read, then the players
// not yet read, each followed by its new games.
step collect(collection& run) {
    // Evaluated afresh on each pass. Failed games do not count towards the target, so the loops go
    // on to further ids in their place.
    const auto games_left = [&] { return run.state.done.size() < run.options.games; };
    for (std::size_t i = 0; i < run.state.matches.size() && games_left(); ++i) {
        const auto& id = run.state.matches[i];
        if (run.state.done.count(id) || run.state.failed.count(id)) continue;
        if (fetch_game(run, id) == step::stopped) return step::stopped;
    }
    // The order of the conditions matters: the ladder is read only if games are still wanted and
    // it is not yet complete.
    if (games_left() && !run.state.ladder_complete && read_ladder(run) == step::stopped) return step::stopped;
    for (std::size_t p = 0; p < run.state.players.size() && games_left(); ++p) {
        const std::string player = run.state.players[p];
        if (run.state.players_done.count(player)) continue;
        // Marks where this player's new ids begin: with 40 matches before the call and 45 after
        // it, the loop below covers indices 40 to 44.
        const std::size_t first_new = run.state.matches.size();
        if (read_match_ids(run, player) == step::stopped) return step::stopped;
        for (std::size_t i = first_new; i < run.state.matches.size() && games_left(); ++i) {
            if (fetch_game(run, run.state.matches[i]) == step::stopped) return step::stopped;
        }
    }
    return step::finished;
}

}  // namespace

collect_summary run_collection(const collect_options& options, const std::string& key, const std::atomic<int>& stops) {
    fs::create_directories(options.out);
    const fs::path state_file = options.out / "collect-state.txt";
    collect_state state = read_state(state_file);
    const std::string query = query_of(options);
    if (!state.query.empty() && state.query != query) {
        throw std::runtime_error(options.out.string() + " holds a collection of other settings (" + state.query +
                                 "); use another folder");
    }
    // Opened only after the query check, since opening creates a missing file. The query is then
    // written before any step can add its own lines.
    state_journal journal(state_file);
    if (state.query.empty()) journal.append("query", query);

    interface_client client(options.client, key, stops);
    collect_summary summary;
    // Capped at the target: 150 finished games in a folder rerun for 100 are reported as 100
    // skipped.
    summary.skipped = std::min(state.done.size(), options.games);
    progress_line progress(options);
    // The callback holds references to locals of this function, so it must not be called after the
    // function returns.
    client.after_each_answer([&] { progress.show(state, client, false); });
    collection run{options, client, state, journal, summary};
    try {
        summary.stopped = collect(run) == step::stopped;
    } catch (const std::runtime_error& e) {
        // The summary is still completed after a fatal fault, with the counts gathered so far.
        // Exceptions of other types pass through to the caller.
        summary.fatal = e.what();
    }
    summary.requests = client.requests();
    progress.end(state, client);
    return summary;
}

std::string summary_text(const collect_summary& summary) {
    std::ostringstream text;
    text << "games fetched " << summary.fetched << ", skipped (already in place) " << summary.skipped
         << "; players read " << summary.players << ", new ids " << summary.ids << ", requests " << summary.requests
         << "\n";
    std::size_t failed = 0;
    // The reasons partition the failures, so their counts add up to the total printed before the
    // list.
    for (const auto& [reason, count] : summary.failed) failed += count;
    text << "failed " << failed << "\n";
    for (const auto& [reason, count] : summary.failed) text << "  " << count << "  " << reason << "\n";
    if (summary.stopped) text << "stopped; run the same command again to continue\n";
    if (!summary.fatal.empty()) text << "stopped: " << summary.fatal << "\n";
    return text.str();
}

}  // namespace rarezaru::collect
