#pragma once
// What a collection is asked to do, what it has done, and the record its steps (the ladder, the
// players' ids, the records) share while they run.

#include "collect_state.hpp"
#include "interface_client.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rarezaru::collect {

struct collect_options {
    std::string platform;            // euw1
    std::vector<std::string> tiers;  // challenger, grandmaster, master, diamond, ... (lower case)
    int queue = 420;
    std::int64_t since = 0;          // epoch seconds
    std::size_t games = 100;
    std::filesystem::path out;
    bool gzip = false;
    std::string platform_base;       // https://euw1.api.riotgames.com
    std::string regional_base;       // https://europe.api.riotgames.com
    client_settings client;
    bool progress = false;
};

struct collect_summary {
    std::size_t fetched = 0;   // games written in this run
    std::size_t skipped = 0;   // games already in place from an earlier run
    std::size_t players = 0;
    std::size_t ids = 0;
    std::size_t requests = 0;
    std::map<std::string, std::size_t> failed;  // by reason
    bool stopped = false;      // a stop was asked for
    std::string fatal;         // why the run could not go on (a refused key, say)
};

struct collection {
    const collect_options& options;
    interface_client& client;
    collect_state& state;
    state_journal& journal;
    collect_summary& summary;
};

// How a step ended: it went as far as it could, or a stop came first. A refused key is thrown
// (std::runtime_error) and ends the run.
enum class step { finished, stopped };

}  // namespace rarezaru::collect
