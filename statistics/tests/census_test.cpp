// The composition buckets restate the app's census and recommendation conditions; the facts file
// carries the app's own answers for teams that put every champion of the catalogue first and in
// varied company, and for teams whose magic share meets its threshold only without float noise;
// here both must agree on every one.
#include "census.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace rarezaru::stats {
namespace {

TEST(Census, ReachesTheAppsBucketsForEveryExportedTeam) {
    const facts& known = testing::bundled_facts();
    ASSERT_GE(known.census_cases.size(), known.champions.size());
    std::set<std::string> seen;
    int disagreements = 0;
    for (const census_case& c : known.census_cases) {
        std::vector<const champion_fact*> enemies;
        for (const auto& id : c.enemies) enemies.push_back(&known.champions.at(id));
        const auto buckets = consulted_buckets(known, known.champions.at(c.player), enemies);
        seen.insert(buckets.begin(), buckets.end());
        if (buckets != c.buckets && ++disagreements <= 5) {
            std::string team;
            for (const auto& id : c.enemies) team += (team.empty() ? "" : ", ") + id;
            ADD_FAILURE() << c.player << " against " << team;
        }
    }
    EXPECT_EQ(disagreements, 0);
    // The cases reach every composition bucket, so none of the conditions goes untested.
    EXPECT_EQ(seen, (std::set<std::string>{"adburst", "ap", "heal", "tanks"}));
}

}  // namespace
}  // namespace rarezaru::stats
