#pragma once
// One player's newest match ids in the queue since the date (a player known only by the older
// summoner id is looked up first). New ids are recorded in the order found; the player is
// recorded as read once the answer is final, so a passing fault leaves it to a later run.

#include "collection.hpp"

#include <string>

namespace rarezaru::collect {

// `player` as the ladder records it: "p:PUUID" or "s:SUMMONER_ID".
step read_match_ids(collection& run, const std::string& player);

}  // namespace rarezaru::collect
