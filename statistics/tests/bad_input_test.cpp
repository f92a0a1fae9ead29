// Unusable input is skipped and counted, never fatal; a file above the cap is refused unread.
#include "record_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

namespace rarezaru::stats {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty directory to fill with input files. The process id in its name
// keeps test processes running side by side out of each other's files.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("stats-bad-input-" + std::to_string(::getpid()));
        // Clears what a crashed run with the same process id may have left, since TearDown did not
        // run there.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& content) {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return dir_ / name;
    }
    // A usable game under `stem`, copied from the real records.
    void good_game(const std::string& stem) {
        fs::copy_file(testing::fixture("real/EUW1_6646551868.json"), dir_ / (stem + ".json"));
        fs::copy_file(testing::fixture("real/EUW1_6646551868_timeline.json"), dir_ / (stem + "_timeline.json"));
    }
    fs::path dir_;
};

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(BadInput, SkipsAndCountsEachKindAndKeepsTheGoodGame) {
    good_game("GOOD_1");
    const std::string match = text_of(testing::fixture("real/EUW1_6646551868.json"));
    const std::string timeline = text_of(testing::fixture("real/EUW1_6646551868_timeline.json"));
    struct bad {
        std::string stem;
        std::string match;     // empty: no match file
        std::string timeline;  // empty: no timeline file
        std::string reason;
    };
    std::string other_queue = match;
    // Both texts are 14 characters long. If the fixture's spacing changed, find would give npos
    // and replace would throw, so the case cannot silently keep the original queue.
    other_queue.replace(other_queue.find("\"queueId\": 420"), 14, "\"queueId\": 400");
    std::string no_participants = match;
    // The search starts at "info" because the metadata before it has a participants list too.
    // Renaming the key leaves valid JSON, so the record fails for its content and not for its
    // syntax.
    no_participants.replace(no_participants.find("\"participants\": [", no_participants.find("\"info\"")), 17, "\"players\": [");
    // Each reason may appear only once here, because the loop below expects a count of exactly 1
    // for each.
    const std::vector<bad> cases = {
        {"TRUNCATED", match.substr(0, match.size() / 2), timeline, "match: not JSON"},
        {"TRUNCATED_TL", match, timeline.substr(0, 5000), "timeline: not JSON"},
        {"NO_MATCH", "", timeline, "timeline without its match"},
        {"NO_TIMELINE", match, "", "match without its timeline"},
        {"ARRAY", "[1, 2, 3]", timeline, "match: not an object"},
        {"QUEUE", other_queue, timeline, "other queue"},
        {"NOBODY", no_participants, timeline, "match: match without participants"},
    };
    for (const bad& c : cases) {
        if (!c.match.empty()) write(c.stem + ".json", c.match);
        if (!c.timeline.empty()) write(c.stem + "_timeline.json", c.timeline);
    }
    const aggregate counts = testing::read_inputs({dir_}, testing::on_threads(2));
    for (const bad& c : cases) {
        SCOPED_TRACE(c.stem);
        // Asserted first, so that a missing reason ends the test with the stem in its trace
        // instead of an exception from at().
        ASSERT_EQ(counts.skipped.count(c.reason), 1u);
        EXPECT_EQ(counts.skipped.at(c.reason).count, 1);
        EXPECT_NE(counts.skipped.at(c.reason).examples.at(0).find(c.stem), std::string::npos);
    }
    EXPECT_EQ(counts.patches.at("13.20").games, 1);
}

TEST_F(BadInput, RefusesAFileAboveTheCapWithoutReadingIt) {
    // A sparse gigabyte: a parser that read it would take seconds and a gigabyte of memory.
    const fs::path huge = dir_ / "HUGE.json";
    std::ofstream(huge) << "garbage";
    fs::resize_file(huge, 1ull << 30);
    // Completes the pair, so the match can only be skipped for its size and not for a missing
    // timeline.
    write("HUGE_timeline.json", "{}");
    record_buffer buffer;
    EXPECT_EQ(read_record(huge, buffer), read_outcome::too_large);
    EXPECT_TRUE(buffer.bytes.empty());
    const aggregate counts = testing::read_inputs({dir_});
    EXPECT_EQ(counts.skipped.at("file above the size cap").count, 1);
    // The small timeline is not counted as read either once its match is refused.
    EXPECT_EQ(counts.files_read, 0);
    EXPECT_TRUE(counts.patches.empty());
}

TEST_F(BadInput, ReadsGzipAndCapsWhatItInflatesTo) {
    // The text is 7 + 4096 + 2 = 4105 bytes but packs into far fewer than 1024, so under the 1024
    // cap below only the inflated size can be too large.
    const std::string content = "{\"a\": \"" + std::string(4096, 'x') + "\"}";
    const fs::path packed = dir_ / "packed.json.gz";
    gzFile out = gzopen(packed.c_str(), "wb");
    gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
    // Closing writes the remaining compressed data and the gzip trailer; before that the file is
    // incomplete.
    gzclose(out);
    record_buffer buffer;
    ASSERT_EQ(read_record(packed, buffer), read_outcome::ok);
    EXPECT_EQ(std::string(buffer.bytes.data(), buffer.size), content);
    // A small compressed file that inflates beyond the cap is refused, not held in memory.
    EXPECT_EQ(read_record(packed, buffer, 1024), read_outcome::too_large);
    // The length of 11 is given because the fourth byte is zero, where a plain C string would end.
    // The start is a valid gzip header, so the failure comes from the data after it.
    write("broken.json.gz", std::string("\x1f\x8b\x08\x00garbage", 11));
    EXPECT_EQ(read_record(dir_ / "broken.json.gz", buffer), read_outcome::bad_gzip);
}

TEST_F(BadInput, ReadsGzippedRecordsLikePlainOnes) {
    for (const char* name : {"EUW1_6646551868.json", "EUW1_6646551868_timeline.json"}) {
        const std::string content = text_of(testing::fixture(std::string("real/") + name));
        gzFile out = gzopen((dir_ / (std::string(name) + ".gz")).c_str(), "wb");
        gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
        gzclose(out);
    }
    const aggregate packed = testing::read_inputs({dir_});
    const aggregate plain = testing::read_inputs({testing::fixture("real/EUW1_6646551868.json"),
                                                  testing::fixture("real/EUW1_6646551868_timeline.json")});
    EXPECT_EQ(packed.patches.at("13.20").champions.at("Garen").bucket_games,
              plain.patches.at("13.20").champions.at("Garen").bucket_games);
    // Two equally wrong results would pass the comparison above; this pins the packed pair to one
    // counted game.
    EXPECT_EQ(packed.patches.at("13.20").games, 1);
}

}  // namespace
}  // namespace rarezaru::stats
