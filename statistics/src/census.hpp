#pragma once
// The composition buckets ("heal", "tanks", "adburst", "ap") a game falls in for one player: the
// buckets whose numbers the app shows beside its pre-game advice for that player's champion against
// that enemy team. This restates the app's census and recommendation conditions over the exported
// facts; the tests hold it to the app's own answers for every case the facts file carries.

#include "facts.hpp"

#include <span>
#include <string>
#include <vector>

namespace rarezaru::stats {

// Bucket names in ascending order. `enemies` in the enemy team's order (the first assassin counts).
std::vector<std::string> consulted_buckets(const facts& known, const champion_fact& player,
                                           std::span<const champion_fact* const> enemies);

}  // namespace rarezaru::stats
