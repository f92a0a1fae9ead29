#pragma once
// Turns one game into counts: for each participant whose champion the catalogue knows, the game,
// the win, the completed items, their build positions and minutes, and the buckets it falls in.

#include "aggregate.hpp"
#include "facts.hpp"
#include "game_record.hpp"

namespace rarezaru::stats {

// Moments that the situation buckets are measured at, in game milliseconds.
inline constexpr std::int64_t lead_cutoff_ms = 15 * 60000;   // kills counted for behind / ahead
inline constexpr std::int64_t deaths_cutoff_ms = 14 * 60000;  // deaths counted for diedToAD2 / AP2
inline constexpr std::int64_t fed_frame_ms = 14 * 60000;      // first frame at or after this
inline constexpr std::int64_t remake_below_s = 300;
inline constexpr int response_purchases = 2;

// Adds the game to `into` and names in `unknown` each championName the catalogue lacks.
void add_game(const facts& known, const match_summary& match, const timeline_summary& timeline,
              patch_sample& into, std::vector<std::string>& unknown);

bool is_remake(const match_summary& match);

}  // namespace rarezaru::stats
