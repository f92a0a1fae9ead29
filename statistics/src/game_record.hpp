#pragma once
// One game reduced to what the statistics read: its participants from the match record, and
// purchases, kills and gold frames from its timeline.

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::stats {

inline constexpr int max_participants = 10;

struct participant {
    int id = 0;  // 1..10
    std::string champion_name;  // as the record writes it
    int team = 0;
    bool win = false;
};

struct match_summary {
    int queue = 0;
    std::string patch;  // "major.minor"
    std::int64_t duration_s = 0;
    bool early_surrender = false;
    std::vector<participant> participants;  // in participant id order
};

struct purchase {
    std::int64_t t = 0;  // ms
    int item = 0;
};

struct kill {
    std::int64_t t = 0;
    int victim = 0;  // participant id
    std::int64_t physical = 0;  // damage the victim received, summed over sources
    std::int64_t magic = 0;
};

struct gold_frame {
    std::int64_t t = 0;
    std::array<std::int64_t, max_participants + 1> total_gold{};  // by participant id
};

// A purchase or an undo as the timeline lists it, before the undos are applied.
struct shop_event {
    std::int64_t t;
    bool undo;
    int participant;
    int item;
};

struct timeline_summary {
    // Purchases after undos, in time order, by participant id.
    std::array<std::vector<purchase>, max_participants + 1> purchases;
    std::vector<kill> kills;  // in time order
    std::vector<gold_frame> frames;
    std::vector<shop_event> shop;  // the events as read; kept here so a reader reuses its memory
};

// The reason a record is unusable, or nothing when it was read.
using record_problem = std::optional<std::string>;

record_problem read_match(simdjson::dom::parser& parser, const char* bytes, std::size_t size, match_summary& out);
// `capacity` is the buffer's size, at least `size` plus the parser's padding.
record_problem read_timeline(simdjson::ondemand::parser& parser, const char* bytes, std::size_t size,
                             std::size_t capacity, timeline_summary& out);

// "13.20.536.9576" gives "13.20"; empty when the text does not start with two numbers.
std::string patch_of(std::string_view game_version);

}  // namespace rarezaru::stats
