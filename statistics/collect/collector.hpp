#pragma once
// Collects a high-rank sample: the ladder of the chosen tiers, each player's match ids in the queue
// since a date, then each match record and its timeline into the output folder, within the
// interface's rate limits, resumable through the state file there. The steps live in ladder,
// match_ids and records; this is their order.

#include "collection.hpp"

#include <atomic>
#include <string>

namespace rarezaru::collect {

// `key` is sent only in the request header. `stops` counts the stop requests (signals): after the
// first, the request under way and the game under way are finished (so no record is fetched and
// then thrown away) and nothing new is begun; after the second, everything stops at once.
collect_summary run_collection(const collect_options& options, const std::string& key, const std::atomic<int>& stops);

std::string summary_text(const collect_summary& summary);

}  // namespace rarezaru::collect
