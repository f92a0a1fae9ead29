#pragma once
// Synthetic match and timeline records, shaped like the real ones: catalogue champions and items,
// purchase paths with undos, kills with the damage each victim received, a frame a minute with
// every participant's gold. Each game depends only on the seed and its number, so any subset of
// games can be regenerated alone. For benchmarks and tests; never part of a real sample.

#include "facts.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace rarezaru::stats {

struct synth_options {
    std::size_t games = 100;
    std::uint64_t seed = 1;
    std::string game_version = "14.10.1.588";
};

struct synthetic_game {
    std::string match;
    std::string timeline;
};

synthetic_game synthetic_game_of(const facts& known, const synth_options& options, std::size_t number);

// Writes SYN1_{n}.json and SYN1_{n}_timeline.json for every game; returns the bytes written.
std::uint64_t write_synthetic_games(const facts& known, const synth_options& options, const std::filesystem::path& dir);

}  // namespace rarezaru::stats
