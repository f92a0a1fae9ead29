#pragma once
// The statistics as plain counts. Every member is a sum, so adding two aggregates in any order
// gives the same result: this is what makes the output independent of threads, shards and order.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

namespace rarezaru::stats {

struct item_counts {
    std::int64_t p = 0;  // games in which the item was bought
    std::int64_t w = 0;  // of those, games won
};

struct slot_counts {
    std::int64_t o1 = 0, o2 = 0, o3 = 0;
    // Minutes are summed as milliseconds: an integer sum is exact and order-free, a sum of
    // fractions is not. The file's `mins` is this divided by 60000.
    std::int64_t mins_ms = 0;
    std::int64_t min_n = 0;
};

struct response_counts {
    std::int64_t def = 0;
    std::int64_t total = 0;
};

// Counts by item number, kept as an array sorted by number: a game looks items up dozens of times
// per participant, and a search through a few contiguous rows beats a tree's pointer per level.
// Iterates in number order, as the files are written.
template <typename Counts>
class by_item {
public:
    Counts& operator[](int item) {
        auto at = std::lower_bound(rows_.begin(), rows_.end(), item,
                                   [](const std::pair<int, Counts>& row, int key) { return row.first < key; });
        if (at == rows_.end() || at->first != item) at = rows_.insert(at, {item, Counts{}});
        return at->second;
    }
    // Throws std::out_of_range when the item has no row.
    [[nodiscard]] const Counts& at(int item) const {
        auto at = std::lower_bound(rows_.begin(), rows_.end(), item,
                                   [](const std::pair<int, Counts>& row, int key) { return row.first < key; });
        if (at == rows_.end() || at->first != item) throw std::out_of_range("no counts for item " + std::to_string(item));
        return at->second;
    }
    [[nodiscard]] auto begin() const { return rows_.begin(); }
    [[nodiscard]] auto end() const { return rows_.end(); }
    [[nodiscard]] bool empty() const { return rows_.empty(); }
    [[nodiscard]] std::size_t size() const { return rows_.size(); }

private:
    std::vector<std::pair<int, Counts>> rows_;
};

using item_table = by_item<item_counts>;

struct champion_counts {
    std::int64_t games = 0;
    std::int64_t wins = 0;
    item_table items;
    by_item<slot_counts> slots;
    std::map<std::string, item_table> buckets;
    std::map<std::string, std::int64_t> bucket_games;
    std::map<std::string, response_counts> resp;
};

// The games of one patch ("major.minor").
struct patch_sample {
    std::int64_t games = 0;
    std::map<std::string, champion_counts> champions;
};

// Why records were left out, with a few of their file names (the smallest, so the list does not
// depend on the order in which files were read).
struct skip_reason {
    std::int64_t count = 0;
    std::vector<std::string> examples;
};

inline constexpr std::size_t skip_examples_kept = 3;

struct aggregate {
    std::map<std::string, patch_sample> patches;
    std::map<std::string, skip_reason> skipped;
    std::int64_t files_read = 0;
    std::int64_t bytes_read = 0;
};

void add_skip(aggregate& into, const std::string& reason, const std::string& example);
void merge_into(aggregate& into, const aggregate& from);

// Compares "major.minor" patches by number: 13.9 is older than 13.20.
bool patch_older(const std::string& a, const std::string& b);

}  // namespace rarezaru::stats
