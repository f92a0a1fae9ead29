#pragma once
// Collects a high-rank sample: the ladder of the chosen tiers, each player's match ids in the queue
// since a date, then each match record and its timeline into the output folder, within the
// interface's rate limits, resumable through the state file there.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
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
    std::optional<std::string> root_file;  // trust only these roots (the test interface)
    std::chrono::milliseconds backoff{1000};  // first wait after a 5xx or a dropped connection
    int retries = 3;                 // then counted as failed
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

// The regional routing host's name for a platform ("euw1" -> "europe"); nullopt for an unknown one.
std::optional<std::string> region_of(const std::string& platform);

// `key` is sent only in the request header. `stops` counts the stop requests (signals): after the
// first, the request under way and the game under way are finished (so no record is fetched and
// then thrown away) and nothing new is begun; after the second, everything stops at once.
collect_summary run_collection(const collect_options& options, const std::string& key, const std::atomic<int>& stops);

std::string summary_text(const collect_summary& summary);

}  // namespace rarezaru::collect
