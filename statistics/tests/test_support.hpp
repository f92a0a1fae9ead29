#pragma once
// What every statistics case shares: the bundled catalogue's facts and the fixture folders.

#include "aggregate.hpp"
#include "facts.hpp"
#include "inputs.hpp"
#include "producer.hpp"

#include <filesystem>

namespace rarezaru::stats::testing {

inline const facts& bundled_facts() {
    static facts* known = [] {
        auto* f = new facts();
        load_facts(RAREZARU_STATS_FACTS, *f);
        return f;
    }();
    return *known;
}

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(RAREZARU_STATS_FIXTURES) / name;
}

inline build_options on_threads(unsigned jobs) {
    build_options options;
    options.jobs = jobs;
    return options;
}

// Reads the given folders or files as `./stats build` does, on `jobs` threads.
inline aggregate read_inputs(const std::vector<std::filesystem::path>& inputs, build_options options = {}) {
    aggregate counts;
    auto games = find_games(inputs, counts);
    merge_into(counts, read_games(bundled_facts(), games, options));
    return counts;
}

}  // namespace rarezaru::stats::testing
