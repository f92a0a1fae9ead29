// The aggregate is a sum of counts: any thread count and any split into shards, merged in any
// order through their partial files, gives the same statistics file.
#include "stats_file.hpp"
#include "synth.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace rarezaru::stats {
namespace {

namespace fs = std::filesystem;

std::string file_of(const aggregate& counts) {
    const auto patch = chosen_patch(counts, std::nullopt);
    return statistics_json(counts.patches.at(*patch), *patch, "2024-05-20T00:00:00Z");
}

aggregate through_partial(const aggregate& counts) {
    const std::string text = partial_json(counts);
    aggregate back;
    read_partial(text.data(), text.size(), back);
    return back;
}

TEST(Shards, GiveTheSameFileForAnyThreadCountSplitAndOrder) {
    const fs::path dir = fs::temp_directory_path() / ("stats-shards-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    write_synthetic_games(testing::bundled_facts(), synth_options{.games = 30, .seed = 7}, dir);
    std::vector<game_files> games;
    aggregate pairing;
    games = find_games({dir}, pairing);
    ASSERT_EQ(games.size(), 30u);
    const facts& known = testing::bundled_facts();

    const std::string one_thread = file_of(read_games(known, games, testing::on_threads(1)));
    EXPECT_EQ(file_of(read_games(known, games, testing::on_threads(3))), one_thread);

    std::vector<aggregate> shards(3);
    for (std::size_t s = 0; s < 3; ++s) {
        std::vector<game_files> part;
        for (std::size_t i = s; i < games.size(); i += 3) part.push_back(games[i]);
        shards[s] = through_partial(read_games(known, part, testing::on_threads(1)));
    }
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 0, 1}}) {
        aggregate merged;
        for (int s : order) merge_into(merged, shards[static_cast<std::size_t>(s)]);
        EXPECT_EQ(file_of(merged), one_thread);
    }
    // The sample is no empty one: the file holds champions, buckets and responses.
    EXPECT_NE(one_thread.find("\"diedToAD2\""), std::string::npos);
    EXPECT_NE(one_thread.find("\"def\""), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rarezaru::stats
