// A hand-made sample whose counts were worked out on paper (fixtures/hand):
// HAND_1 is a full game, Lux (1) with Garen, Ashe, an unknown champion and "FiddleSticks" against
// Soraka, Malphite, Ornn, Zed (6) and Leona. The other records are remakes, another queue, and two
// records from before 11.20 whose durations are in milliseconds.
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace rarezaru::stats {
namespace {

using testing::fixture;
using testing::read_inputs;

class HandSample : public ::testing::Test {
protected:
    static void SetUpTestSuite() { counts_ = new aggregate(read_inputs({fixture("hand")})); }
    static void TearDownTestSuite() { delete counts_; }
    static const champion_counts& champion(const std::string& id) { return counts_->patches.at("14.10").champions.at(id); }
    static aggregate* counts_;
};
aggregate* HandSample::counts_ = nullptr;

std::map<int, std::pair<std::int64_t, std::int64_t>> picks(const item_table& table) {
    std::map<int, std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& [id, c] : table) out[id] = {c.p, c.w};
    return out;
}

using picks_t = std::map<int, std::pair<std::int64_t, std::int64_t>>;

TEST_F(HandSample, KeepsOnlyUsableGamesOfTheNewestPatchAndSaysWhyTheOthersWereLeftOut) {
    EXPECT_EQ(counts_->patches.at("14.10").games, 1);
    // The 1 650 000 ms game is 27.5 minutes and counts; the 250 000 ms one is a remake.
    EXPECT_EQ(counts_->patches.at("11.11").games, 1);
    EXPECT_EQ(counts_->patches.at("11.11").champions.at("Lux").wins, 1);
    EXPECT_EQ(counts_->skipped.at("remake").count, 3);  // HAND_2 (250 s), HAND_3 (surrender), HAND_OLD2
    EXPECT_EQ(counts_->skipped.at("other queue").count, 1);
    EXPECT_EQ(counts_->skipped.at("participant whose champion the catalogue lacks").count, 1);
    EXPECT_EQ(counts_->skipped.at("participant whose champion the catalogue lacks").examples,
              std::vector<std::string>{"NotAChampion"});
    EXPECT_EQ(chosen_patch(*counts_, std::nullopt), "14.10");
}

TEST_F(HandSample, NamesChampionsByCatalogueIdIgnoringCase) {
    const auto& sample = counts_->patches.at("14.10");
    EXPECT_EQ(sample.champions.count("FiddleSticks"), 0u);
    EXPECT_EQ(sample.champions.at("Fiddlesticks").games, 1);
    EXPECT_EQ(sample.champions.at("Fiddlesticks").wins, 1);
    EXPECT_EQ(sample.champions.size(), 9u);
    EXPECT_EQ(sample.champions.at("Zed").wins, 0);
}

TEST_F(HandSample, CountsDistinctCompletedItemsAfterUndosWithTheirPositionAndMinute) {
    const champion_counts& lux = champion("Lux");
    // Doran's Ring is no completed item; the undone Luden's at 5:00 leaves the shoes first; the second
    // Zhonya's counts once; the undone sale at 21:50 takes nothing back.
    EXPECT_EQ(picks(lux.items), (picks_t{{3020, {1, 1}}, {3089, {1, 1}}, {3157, {1, 1}}, {6655, {1, 1}}}));
    EXPECT_EQ(lux.slots.at(3020).o1, 1);
    EXPECT_EQ(lux.slots.at(6655).o2, 1);
    EXPECT_EQ(lux.slots.at(3157).o3, 1);
    const slot_counts& fourth = lux.slots.at(3089);
    EXPECT_EQ(fourth.o1 + fourth.o2 + fourth.o3, 0);
    EXPECT_EQ(lux.slots.at(3020).mins_ms, 310000);
    EXPECT_EQ(lux.slots.at(6655).mins_ms, 600000);
    EXPECT_EQ(fourth.mins_ms, 1300000);
    EXPECT_EQ(fourth.min_n, 1);
    EXPECT_TRUE(champion("Garen").items.empty());
}

TEST_F(HandSample, PutsEachPlayerInTheBucketsOfItsGame) {
    // Team 100 has 2 kills by 15:00, team 200 has 5 (an execution among them); the two kills after
    // 15:00 would make it 4 to 5. Zed is 1800 gold above his team's median at 14:00, Lux 1600.
    struct expected {
        std::string champion;
        std::map<std::string, std::int64_t> bucket_games;
    };
    const std::vector<expected> cases = {
        {"Lux", {{"adburst", 1}, {"ap", 1}, {"behind", 1}, {"diedToAD2", 1}, {"fedAD", 1}, {"heal", 1}, {"tanks", 1}}},
        // A fighter is not threatened by the assassin.
        {"Garen", {{"ap", 1}, {"behind", 1}, {"fedAD", 1}, {"heal", 1}, {"tanks", 1}}},
        {"Ashe", {{"adburst", 1}, {"ap", 1}, {"behind", 1}, {"fedAD", 1}, {"heal", 1}, {"tanks", 1}}},
        // 48 % magic damage against team 200, no healer, one tank, no assassin.
        {"Soraka", {{"ahead", 1}, {"ap", 1}, {"diedToAP2", 1}, {"fedAP", 1}}},
        {"Zed", {{"ahead", 1}, {"ap", 1}, {"fedAP", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.champion);
        EXPECT_EQ(champion(c.champion).bucket_games, c.bucket_games);
    }
    // Composition and lead buckets hold the game's completed items.
    for (const char* bucket : {"adburst", "ap", "behind", "heal", "tanks"}) {
        SCOPED_TRACE(bucket);
        EXPECT_EQ(picks(champion("Lux").buckets.at(bucket)),
                  (picks_t{{3020, {1, 1}}, {3089, {1, 1}}, {3157, {1, 1}}, {6655, {1, 1}}}));
    }
}

TEST_F(HandSample, AnswersEachSituationWithTheNextItemAndTheNextTwoPurchases) {
    const champion_counts& lux = champion("Lux");
    // Physical deaths at 6:40 and 8:20 (the 11:40 death is a tie): next item Luden's, then Zhonya's.
    EXPECT_EQ(picks(lux.buckets.at("diedToAD2")), (picks_t{{6655, {1, 1}}}));
    EXPECT_EQ(lux.resp.at("diedToAD2").total, 2);
    EXPECT_EQ(lux.resp.at("diedToAD2").def, 1);
    // Fed Zed at 14:00:30: two Zhonya's follow, both giving armor.
    EXPECT_EQ(picks(lux.buckets.at("fedAD")), (picks_t{{3157, {1, 1}}}));
    EXPECT_EQ(lux.resp.at("fedAD").total, 2);
    EXPECT_EQ(lux.resp.at("fedAD").def, 2);

    const champion_counts& soraka = champion("Soraka");
    EXPECT_EQ(picks(soraka.buckets.at("diedToAP2")), (picks_t{{3102, {1, 0}}}));
    EXPECT_EQ(soraka.resp.at("diedToAP2").total, 2);
    EXPECT_EQ(soraka.resp.at("diedToAP2").def, 1);  // Banshee's Veil gives magic resist, Zhonya's none
    EXPECT_EQ(picks(soraka.buckets.at("fedAP")), (picks_t{{3157, {1, 0}}}));
    EXPECT_EQ(soraka.resp.at("fedAP").total, 1);
    EXPECT_EQ(soraka.resp.at("fedAP").def, 0);

    // A bucket's game counts even when nothing was bought after the moment.
    EXPECT_EQ(champion("Garen").bucket_games.at("fedAD"), 1);
    EXPECT_EQ(champion("Garen").buckets.count("fedAD"), 0u);
    EXPECT_EQ(champion("Garen").resp.count("fedAD"), 0u);
}

}  // namespace
}  // namespace rarezaru::stats
