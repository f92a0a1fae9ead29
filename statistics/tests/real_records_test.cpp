// The real match records (fixtures/real, one game of 13.20 and one of 11.11): every champion's games
// and wins in the statistics are those the records give.
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <simdjson.h>

namespace rarezaru::stats {
namespace {

// championName -> (games, wins) straight from the match record, named by the catalogue's id.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> games_in_record(const std::string& file) {
    simdjson::dom::parser parser;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> out;
    for (auto p : parser.load(testing::fixture("real/" + file).string())["info"]["participants"].get_array()) {
        std::string_view name = p["championName"].get_string();
        const champion_fact* c = testing::bundled_facts().champion_named(name);
        if (c == nullptr) continue;
        auto& entry = out[c->id];
        entry.first += 1;
        entry.second += p["win"].get_bool().value() ? 1 : 0;
    }
    return out;
}

TEST(RealRecords, GiveEachChampionTheGamesAndWinsOfTheRecords) {
    const aggregate counts = testing::read_inputs({testing::fixture("real")});
    struct expected {
        std::string patch;
        std::string file;
    };
    for (const expected& e : {expected{"13.20", "EUW1_6646551868.json"}, expected{"11.11", "NA1_3923487226.json"}}) {
        SCOPED_TRACE(e.patch);
        const patch_sample& sample = counts.patches.at(e.patch);
        EXPECT_EQ(sample.games, 1);
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> produced;
        for (const auto& [id, c] : sample.champions) produced[id] = {c.games, c.wins};
        const auto recorded = games_in_record(e.file);
        EXPECT_EQ(recorded.size(), 10u);
        EXPECT_EQ(produced, recorded);
    }
    EXPECT_TRUE(counts.skipped.empty());
}

}  // namespace
}  // namespace rarezaru::stats
