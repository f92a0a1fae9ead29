/*
 * Walks the given files and folders and pairs each match with its timeline by the path both share
 * once their endings are cut off. Every record lands in a slot of a map under that path; after the
 * walk, full slots become games and half-filled ones skips. The map's order makes the result
 * independent of the order in which folders are listed.
 */
#include "inputs.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace rarezaru::stats {

namespace {

constexpr std::string_view timeline_suffix = "_timeline";

// "EUW1_1.json.gz" gives "EUW1_1"; empty for a name that is no record.
std::string record_stem(const std::string& name) {
    for (std::string_view ext : {".json.gz", ".json"}) {
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
            return name.substr(0, name.size() - ext.size());
        }
    }
    return {};
}

bool is_timeline(const std::string& stem) {
    // Strictly longer, so "_timeline.json" is not taken for the timeline of an empty id.
    return stem.size() > timeline_suffix.size() &&
           stem.compare(stem.size() - timeline_suffix.size(), timeline_suffix.size(), timeline_suffix) == 0;
}

struct pair_slots {
    std::filesystem::path match, timeline;
};

// Both a/EUW1_1.json and a/EUW1_1_timeline.json.gz go under a/EUW1_1. A second file for the same
// slot replaces the first, so a record reached twice by the same path counts once.
void note(std::map<std::string, pair_slots>& found, const std::filesystem::path& file) {
    std::string stem = record_stem(file.filename().string());
    if (stem.empty()) return;
    if (is_timeline(stem)) {
        stem.resize(stem.size() - timeline_suffix.size());
        found[(file.parent_path() / stem).string()].timeline = file;
    } else {
        found[(file.parent_path() / stem).string()].match = file;
    }
}

}  // namespace

std::vector<game_files> find_games(const std::vector<std::filesystem::path>& inputs, aggregate& skips) {
    std::map<std::string, pair_slots> found;
    for (const auto& input : inputs) {
        std::error_code ec;
        if (std::filesystem::is_directory(input, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(input)) {
                if (entry.is_regular_file()) note(found, entry.path());
            }
        } else if (std::filesystem::exists(input, ec)) {
            note(found, input);
        } else {
            throw std::runtime_error("no such file or folder: " + input.string());
        }
    }
    std::vector<game_files> games;
    for (auto& [stem, slots] : found) {
        if (slots.match.empty()) {
            add_skip(skips, "timeline without its match", slots.timeline.string());
        } else if (slots.timeline.empty()) {
            add_skip(skips, "match without its timeline", slots.match.string());
        } else {
            games.push_back({slots.match, slots.timeline});
        }
    }
    return games;
}

}  // namespace rarezaru::stats
