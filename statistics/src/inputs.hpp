#pragma once
// The games in the folders and files given: each match record `{id}.json[.gz]` with its timeline
// `{id}_timeline.json[.gz]` beside it.

#include "aggregate.hpp"

#include <filesystem>
#include <vector>

namespace rarezaru::stats {

struct game_files {
    std::filesystem::path match;
    std::filesystem::path timeline;
};

// Pairs in path order; a match without its timeline and a timeline without its match are counted
// in `skips`. Throws std::runtime_error for an input that does not exist.
std::vector<game_files> find_games(const std::vector<std::filesystem::path>& inputs, aggregate& skips);

}  // namespace rarezaru::stats
