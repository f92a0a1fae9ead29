#pragma once
// Reads games into an aggregate on several threads: each thread sums into its own aggregate, and
// the aggregates are added at the end, so the result does not depend on the thread count.

#include "aggregate.hpp"
#include "facts.hpp"
#include "inputs.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rarezaru::stats {

struct build_options {
    std::set<int> queues{420};
    std::optional<std::string> patch;  // only this patch; otherwise every patch is kept apart
    unsigned jobs = 1;
    bool progress = false;  // games per second, MB/s and time left on standard error
};

aggregate read_games(const facts& known, const std::vector<game_files>& games, const build_options& options);

// The patch the statistics file is made of: the one asked for, or the newest with games.
std::optional<std::string> chosen_patch(const aggregate& counts, const std::optional<std::string>& asked);

// The run's summary: games used, skipped records by reason with a few file names.
std::string summary_text(const aggregate& counts, const std::optional<std::string>& patch);

}  // namespace rarezaru::stats
