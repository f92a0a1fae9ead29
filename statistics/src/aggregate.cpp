/*
 * Adds one set of counts into another level by level: patches, then champions, then their items,
 * slots and buckets. Looking up a key the target lacks creates a zero entry, so new and known keys
 * take the same path. Skip examples are not sums; they stay independent of order by keeping the
 * smallest names.
 */
#include "aggregate.hpp"

#include <algorithm>
#include <charconv>

namespace rarezaru::stats {

namespace {

// Keeps the list sorted, free of duplicates and at most three long: with a, c and d kept, b goes
// in second and d drops out. A dropped name had three smaller ones before it, so it could not
// belong to the final list in any merge order.
void keep_examples(std::vector<std::string>& kept, const std::string& example) {
    if (example.empty() || std::find(kept.begin(), kept.end(), example) != kept.end()) return;
    kept.insert(std::upper_bound(kept.begin(), kept.end(), example), example);
    if (kept.size() > skip_examples_kept) kept.pop_back();
}

void add_items(item_table& into, const item_table& from) {
    for (const auto& [id, c] : from) {
        auto& t = into[id];
        t.p += c.p;
        t.w += c.w;
    }
}

void add_champion(champion_counts& into, const champion_counts& from) {
    into.games += from.games;
    into.wins += from.wins;
    add_items(into.items, from.items);
    for (const auto& [id, s] : from.slots) {
        auto& t = into.slots[id];
        t.o1 += s.o1;
        t.o2 += s.o2;
        t.o3 += s.o3;
        t.mins_ms += s.mins_ms;
        t.min_n += s.min_n;
    }
    for (const auto& [name, items] : from.buckets) add_items(into.buckets[name], items);
    for (const auto& [name, n] : from.bucket_games) into.bucket_games[name] += n;
    for (const auto& [name, r] : from.resp) {
        auto& t = into.resp[name];
        t.def += r.def;
        t.total += r.total;
    }
}

// A part that does not parse stays 0: "13" gives {13, 0} and "abc" gives {0, 0}. Text after the
// minor number is ignored.
std::pair<long, long> patch_numbers(const std::string& patch) {
    long major = 0, minor = 0;
    const char* end = patch.data() + patch.size();
    auto [next, ec] = std::from_chars(patch.data(), end, major);
    if (ec == std::errc() && next < end && *next == '.') std::from_chars(next + 1, end, minor);
    return {major, minor};
}

}  // namespace

void add_skip(aggregate& into, const std::string& reason, const std::string& example) {
    auto& r = into.skipped[reason];
    r.count += 1;
    keep_examples(r.examples, example);
}

void merge_into(aggregate& into, const aggregate& from) {
    for (const auto& [patch, sample] : from.patches) {
        auto& t = into.patches[patch];
        t.games += sample.games;
        for (const auto& [id, c] : sample.champions) add_champion(t.champions[id], c);
    }
    for (const auto& [reason, r] : from.skipped) {
        auto& t = into.skipped[reason];
        t.count += r.count;
        for (const auto& e : r.examples) keep_examples(t.examples, e);
    }
    into.files_read += from.files_read;
    into.bytes_read += from.bytes_read;
}

bool patch_older(const std::string& a, const std::string& b) {
    auto na = patch_numbers(a), nb = patch_numbers(b);
    if (na != nb) return na < nb;
    // Different texts with equal numbers, such as 13.9 and 13.09, are ordered as text, so only
    // identical strings tie.
    return a < b;
}

}  // namespace rarezaru::stats
