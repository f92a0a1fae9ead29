/*
 * Makes up games, each a match record and a timeline, from the catalogue's champions and items.
 * The seed fixes the champion ranking and each champion's core build for the whole run, while the
 * seed and the game's number together start the generator for the other choices, so a game can be
 * made alone and in any order. The match record is written first; then events are collected player
 * by player, sorted by time and dealt out to the timeline's frames. Draws share one sequence, so
 * adding, removing or moving one changes what follows it in that game.
 */
#include "synth.hpp"

#include "json_writer.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace rarezaru::stats {

namespace {

// Two teams of five: participants 1 to 5 are team 100 and 6 to 10 are team 200. The index into
// `chosen` is the participant's number less one.
constexpr int players = 10;

// The champion pointers lead into the facts passed to pools_of, so a pool must not outlive them.
struct catalogue_pools {
    std::vector<const champion_fact*> champions;
    std::vector<int> completed;
    std::vector<int> components;
};

catalogue_pools pools_of(const facts& known) {
    catalogue_pools pools;
    // Map order is good enough here because popularity_of sorts the champions by hash before any
    // is drawn.
    for (const auto& [id, c] : known.champions) pools.champions.push_back(&c);
    std::vector<int> ids;
    for (const auto& [id, item] : known.items) ids.push_back(id);
    std::sort(ids.begin(), ids.end());  // the map's order is not stable across builds
    for (int id : ids) {
        if (id >= 10000) continue;  // copies for other game modes
        (known.items.at(id).completed ? pools.completed : pools.components).push_back(id);
    }
    // With fewer than ten champions the draw of ten different ones would never end, and an empty
    // item pool would make `pick` divide by zero.
    if (pools.champions.size() < players || pools.completed.empty() || pools.components.empty()) {
        throw std::runtime_error("the catalogue has too few champions or items for synthetic games");
    }
    return pools;
}

// A record's top: its metadata naming the game, then `info`, left open.
void begin_record(json_writer& out, const std::string& match_id) {
    // Two objects stay open after this call, the record itself and `info`, so the caller closes
    // twice at the end.
    out.open_object().open_object("metadata").text("dataVersion", "2").text("matchId", match_id).close_object();
    out.open_object("info");
}

// An event is turned into text as soon as it is made, with its time kept beside it, because the
// events arrive grouped by player and can be put in order only once all of them exist.
struct event {
    std::int64_t t;
    std::string json;
};

// A stable hash of text, so the same seed gives the same games on every build and machine.
std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (char c : text) {
        // The cast makes a byte above 127 hash alike whether plain char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Popularity: champions are ranked by a seeded hash and drawn with weight 1 / (rank + 10), so a few
// are picked often and many rarely, as on the ladder.
struct popularity {
    std::vector<const champion_fact*> ranked;
    std::vector<double> cumulative;
};

popularity popularity_of(const std::vector<const champion_fact*>& champions, std::uint64_t seed) {
    popularity p;
    p.ranked = champions;
    std::sort(p.ranked.begin(), p.ranked.end(), [&](const champion_fact* a, const champion_fact* b) {
        return fnv1a(a->id, seed) < fnv1a(b->id, seed);
    });
    double total = 0;
    for (std::size_t r = 0; r < p.ranked.size(); ++r) {
        // The first ranks weigh 1/10 and 1/11, so the running totals start 0.1, 0.1909. A draw of
        // 0.15 is past the first total and below the second, and so falls to rank 1.
        total += 1.0 / static_cast<double>(r + 10);
        p.cumulative.push_back(total);
    }
    return p;
}

// A champion's usual build: six completed items that its players mostly buy, in this order.
std::vector<int> core_items(const champion_fact& c, const std::vector<int>& completed, std::uint64_t seed) {
    // Its own generator, seeded from the champion's id and the run's seed, gives a champion the
    // same build in every game of a run and takes nothing from the game's sequence.
    std::mt19937_64 rng(fnv1a(c.id, seed ^ 0xC0DEull));
    std::vector<int> core;
    while (core.size() < 6) {
        int item = completed[static_cast<std::size_t>(rng() % completed.size())];
        // An item already in the build is dropped and drawn again, so the six differ.
        if (std::find(core.begin(), core.end(), item) == core.end()) core.push_back(item);
    }
    return core;
}

std::string record_name(const champion_fact& c, std::mt19937_64& rng) {
    // The records spell a few ids their own way; the producer matches them ignoring case.
    if (c.id == "Fiddlesticks") return "FiddleSticks";
    // About one name in 50 is written in lower case, which exercises the matching that ignores
    // case. Fiddlesticks has returned by now and uses up no draw.
    if (rng() % 50 == 0) return lower_ascii(c.id);
    return c.id;
}

}  // namespace

synthetic_game synthetic_game_of(const facts& known, const synth_options& options, std::size_t number) {
    // Made afresh for each game: a cache keyed by the facts' address served a later facts object
    // at the same address the pointers of one already gone. Both take microseconds; a game, more.
    const catalogue_pools pools = pools_of(known);
    const popularity popular = popularity_of(pools.champions, options.seed);
    // Adding seed and number alone would make seed 1, game 1 the same as seed 2, game 0.
    // Multiplying the seed by a large factor first keeps such neighbours apart.
    std::mt19937_64 rng(options.seed * 0x9E3779B97F4A7C15ull + number);
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    std::vector<const champion_fact*> chosen;
    while (chosen.size() < players) {
        // The top 53 bits scaled by 2^-53 give a fraction from 0 up to but not including 1, which
        // is then stretched over the total weight.
        const double x = static_cast<double>(rng() >> 11) * 0x1.0p-53 * popular.cumulative.back();
        const auto at = std::upper_bound(popular.cumulative.begin(), popular.cumulative.end(), x) - popular.cumulative.begin();
        // The first running total above x marks the champion. The min keeps the index in range
        // should x ever reach the last total.
        const champion_fact* c = popular.ranked[std::min<std::size_t>(static_cast<std::size_t>(at), popular.ranked.size() - 1)];
        // A champion already in the game is drawn again, so the ten differ.
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
    }
    const bool remake = rng() % 100 == 0;
    // About one game in 100 is a remake of 180 to 239 seconds; the others last 1300 to 2399
    // seconds.
    const std::int64_t duration_s = remake ? 180 + static_cast<std::int64_t>(pick(60)) : 1300 + static_cast<std::int64_t>(pick(1100));
    const bool blue_wins = rng() % 2 == 0;
    // write_synthetic_games builds its file names from the same prefix and number, so the two must
    // be changed together.
    const std::string match_id = "SYN1_" + std::to_string(number);

    json_writer m;
    begin_record(m, match_id);
    // The start is a fixed moment plus one second per game number, so the output does not depend
    // on the clock.
    m.number("gameCreation", 1715000000000 + static_cast<std::int64_t>(number) * 1000);
    m.number("gameDuration", duration_s);
    m.number("gameEndTimestamp", 1715000000000 + static_cast<std::int64_t>(number) * 1000 + duration_s * 1000);
    m.text("gameMode", "CLASSIC");
    m.text("gameVersion", options.game_version);
    m.number("mapId", 11);
    m.number("queueId", 420);
    m.open_array("participants");
    for (int i = 0; i < players; ++i) {
        const int team = i < 5 ? 100 : 200;
        m.open_object();
        m.number("participantId", i + 1);
        m.text("championName", record_name(*chosen[static_cast<std::size_t>(i)], rng));
        // A random number with no tie to the champion drawn: only the name links this participant
        // to the catalogue.
        m.number("championId", static_cast<std::int64_t>(pick(900)));
        m.number("teamId", team);
        // True for the five players of one side: when blue_wins is false, team 200 compares false
        // with false and gets the win.
        m.flag("win", (team == 100) == blue_wins);
        m.flag("gameEndedInEarlySurrender", remake);
        m.number("kills", static_cast<std::int64_t>(pick(12)));
        m.number("deaths", static_cast<std::int64_t>(pick(10)));
        m.number("assists", static_cast<std::int64_t>(pick(15)));
        m.number("goldEarned", 8000 + static_cast<std::int64_t>(pick(9000)));
        m.number("totalDamageDealtToChampions", 8000 + static_cast<std::int64_t>(pick(30000)));
        m.text("teamPosition", std::array<const char*, 5>{"TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"}[static_cast<std::size_t>(i % 5)]);
        m.number("summonerLevel", static_cast<std::int64_t>(30 + pick(500)));
        // These end items are drawn on their own and need not match the purchases in the timeline;
        // the same item can appear twice.
        for (int slot = 0; slot < 7; ++slot) m.number("item" + std::to_string(slot), static_cast<std::int64_t>(pools.completed[pick(pools.completed.size())]));
        m.close_object();
    }
    m.close_array();
    m.text("platformId", "SYN1");
    m.close_object();
    m.close_object();

    // Events: purchase trips, undos, kills, and the filler every timeline carries.
    const std::int64_t end_ms = duration_s * 1000;
    std::vector<event> events;
    auto add = [&](std::int64_t t, std::string json) { events.push_back({t, std::move(json)}); };
    for (int p = 1; p <= players; ++p) {
        const std::vector<int> core = core_items(*chosen[static_cast<std::size_t>(p - 1)], pools.completed, options.seed);
        std::size_t next_core = 0;
        // The first trip comes 6 to 10 seconds in, and later ones follow after 2.5 to 5 minutes.
        for (std::int64_t t = 6000 + static_cast<std::int64_t>(pick(4000)); t < end_ms; t += 150000 + static_cast<std::int64_t>(pick(150000))) {
            const int bought = 1 + static_cast<int>(pick(3));
            for (int k = 0; k < bought; ++k) {
                // Only the last purchase of a trip can be a completed item, only after five
                // minutes, and then two times in three. The draw is made only when the first two
                // conditions hold.
                const bool completes = k == bought - 1 && t > 300000 && rng() % 3 != 0;
                int item = pools.components[pick(pools.components.size())];
                if (completes) {
                    // Three times in four this is the next core item, so the core is bought in
                    // order. Once all six are used, or on the fourth chance, it is any completed
                    // item.
                    item = next_core < core.size() && rng() % 4 != 0 ? core[next_core++]
                                                                      : pools.completed[pick(pools.completed.size())];
                }
                add(t, json_writer().open_object().number("itemId", item).number("participantId", p)
                           .number("timestamp", t).text("type", "ITEM_PURCHASED").close_object().take());
                // About one purchase in 20 is undone 0.9 seconds later. next_core does not step
                // back, so an undone core item is not tried again in its turn.
                if (rng() % 20 == 0) {
                    add(t + 900, json_writer().open_object().number("afterId", 0).number("beforeId", item)
                                     .number("goldGain", static_cast<std::int64_t>(300 + pick(2000))).number("participantId", p)
                                     .number("timestamp", t + 900).text("type", "ITEM_UNDO").close_object().take());
                }
            }
        }
        for (int level = 1; level < 18; ++level) {
            // Spreads the 17 level-ups over the game: at 1900 seconds they fall 100 seconds apart,
            // each up to 5 seconds late. Multiplying before dividing keeps the whole milliseconds.
            const std::int64_t t = static_cast<std::int64_t>(level) * end_ms / 19 + static_cast<std::int64_t>(pick(5000));
            add(t, json_writer().open_object().text("levelUpType", "NORMAL").number("participantId", p)
                       .number("skillSlot", static_cast<std::int64_t>(1 + pick(4))).number("timestamp", t)
                       .text("type", "SKILL_LEVEL_UP").close_object().take());
            add(t, json_writer().open_object().number("level", level + 1).number("participantId", p)
                       .number("timestamp", t).text("type", "LEVEL_UP").close_object().take());
        }
        for (std::int64_t t = 60000 + static_cast<std::int64_t>(pick(60000)); t < end_ms; t += 90000 + static_cast<std::int64_t>(pick(120000))) {
            add(t, json_writer().open_object().number("creatorId", p).number("timestamp", t).text("type", "WARD_PLACED")
                       .text("wardType", "YELLOW_TRINKET").close_object().take());
        }
    }
    const int kills = remake ? static_cast<int>(pick(3)) : 15 + static_cast<int>(pick(35));
    for (int k = 0; k < kills; ++k) {
        // Kills fall between minute two and the end. The max keeps the argument of `pick` above
        // zero.
        const std::int64_t t = 120000 + static_cast<std::int64_t>(pick(static_cast<std::size_t>(std::max<std::int64_t>(end_ms - 120000, 1))));
        const int victim = 1 + static_cast<int>(pick(players));
        // The killer comes from the other side: victim 3 gets one of 6 to 10, victim 8 one of 1 to
        // 5.
        const int killer = victim <= 5 ? 6 + static_cast<int>(pick(5)) : 1 + static_cast<int>(pick(5));
        const champion_fact& attacker = *chosen[static_cast<std::size_t>(killer - 1)];
        // The hits are built once and written into the kill under both damage keys.
        json_writer received;
        received.open_array();
        const int hits = 2 + static_cast<int>(pick(7));
        for (int h = 0; h < hits; ++h) {
            const std::int64_t amount = 20 + static_cast<std::int64_t>(pick(400));
            // The champion's `magic` is used as a share: at 0.25, draws 0 to 249 out of 1000 make
            // a magic hit. The whole amount then goes to one of the two kinds, and the other is 0.
            const bool magic = static_cast<double>(rng() % 1000) / 1000.0 < attacker.magic;
            received.open_object().flag("basic", h % 2 != 0).number("magicDamage", magic ? amount : 0).text("name", attacker.id)
                .number("participantId", killer).number("physicalDamage", magic ? 0 : amount)
                .text("spellName", "spell" + std::to_string(h)).number("spellSlot", h % 4)
                .number("trueDamage", static_cast<std::int64_t>(rng() % 5 == 0 ? pick(60) : 0)).text("type", "OTHER")
                .close_object();
        }
        received.close_array();
        json_writer kill;
        // One kill in 40 names 0 as the killer, while its damage entries still name the
        // participant who was drawn.
        kill.open_object().open_array("assistingParticipantIds")
            .number({}, static_cast<std::int64_t>(killer <= 5 ? 1 + pick(5) : 6 + pick(5))).close_array()
            .number("bounty", 300).number("killStreakLength", 0).number("killerId", rng() % 40 == 0 ? 0 : killer);
        kill.open_object("position").number("x", static_cast<std::int64_t>(pick(14000)))
            .number("y", static_cast<std::int64_t>(pick(14000))).close_object().number("shutdownBounty", 0)
            .number("timestamp", t).text("type", "CHAMPION_KILL").raw("victimDamageDealt", received.out())
            .raw("victimDamageReceived", received.out()).number("victimId", victim).close_object();
        add(t, kill.take());
    }
    // Events of the same millisecond keep the order they were added in, so a trip's purchases stay
    // in sequence and the order does not vary between standard libraries.
    std::stable_sort(events.begin(), events.end(), [](const event& a, const event& b) { return a.t < b.t; });

    json_writer tl;
    begin_record(tl, match_id);
    tl.number("frameInterval", 60000);
    tl.open_array("frames");
    // Indexed by participant number, which starts at 1; element 0 is unused.
    std::array<std::int64_t, players + 1> gold{};
    std::size_t next_event = 0;
    // One frame per minute from 0, plus a last one at the exact end: 1300 seconds give 21 + 2 = 23
    // frames, the last at 1300000 ms. A game of exactly 22 minutes ends with two frames of the
    // same time.
    const std::int64_t frames = end_ms / 60000 + 2;
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int64_t frame_t = f == frames - 1 ? end_ms : f * 60000;
        tl.open_object();
        tl.open_array("events");
        // Each event goes into the first frame at or after its time. next_event only moves
        // forward, which relies on the sort above. An undo that falls after the end belongs to no
        // frame and is left out.
        while (next_event < events.size() && events[next_event].t <= frame_t) {
            tl.raw({}, events[next_event].json);
            ++next_event;
        }
        tl.close_array();
        tl.open_object("participantFrames");
        for (int p = 1; p <= players; ++p) {
            // Starts at 500 and gains at least 300 a frame, so the total never falls. From frame
            // 14 on, the random part can reach 499 instead of 249.
            gold[static_cast<std::size_t>(p)] += f == 0 ? 500 : 300 + static_cast<std::int64_t>(pick(f < 14 ? 250 : 500));
            tl.open_object(std::to_string(p));
            tl.open_object("championStats");
            // Filler values with no link to the game. Each name costs one draw, so changing the
            // list shifts the values that come after it.
            for (const char* stat : {"abilityHaste", "abilityPower", "armor", "armorPen", "armorPenPercent", "attackDamage",
                                     "attackSpeed", "bonusArmorPenPercent", "bonusMagicPenPercent", "ccReduction",
                                     "cooldownReduction", "health", "healthMax", "healthRegen", "lifesteal", "magicPen",
                                     "magicPenPercent", "magicResist", "movementSpeed", "omnivamp", "physicalVamp", "power",
                                     "powerMax", "powerRegen", "spellVamp"}) {
                tl.number(stat, static_cast<std::int64_t>(pick(3000)));
            }
            tl.close_object();
            tl.number("currentGold", static_cast<std::int64_t>(pick(1500)));
            tl.open_object("damageStats");
            for (const char* stat : {"magicDamageDone", "magicDamageDoneToChampions", "magicDamageTaken", "physicalDamageDone",
                                     "physicalDamageDoneToChampions", "physicalDamageTaken", "totalDamageDone",
                                     "totalDamageDoneToChampions", "totalDamageTaken", "trueDamageDone",
                                     "trueDamageDoneToChampions", "trueDamageTaken"}) {
                tl.number(stat, static_cast<std::int64_t>(pick(100000)));
            }
            tl.close_object();
            tl.number("goldPerSecond", 0);
            tl.number("jungleMinionsKilled", static_cast<std::int64_t>(pick(100)));
            // One level every two frames up to 18: frame 10 shows level 6. It does not follow the
            // LEVEL_UP events.
            tl.number("level", std::min<std::int64_t>(18, 1 + f / 2));
            tl.number("minionsKilled", static_cast<std::int64_t>(pick(300)));
            tl.number("participantId", p);
            tl.open_object("position");
            tl.number("x", static_cast<std::int64_t>(pick(14000)));
            tl.number("y", static_cast<std::int64_t>(pick(14000)));
            tl.close_object();
            tl.number("timeEnemySpentControlled", static_cast<std::int64_t>(pick(50000)));
            tl.number("totalGold", gold[static_cast<std::size_t>(p)]);
            tl.number("xp", static_cast<std::int64_t>(f * 600));
            tl.close_object();
        }
        tl.close_object();
        tl.number("timestamp", frame_t);
        tl.close_object();
    }
    tl.close_array();
    tl.number("gameId", static_cast<std::int64_t>(number));
    tl.open_array("participants");
    for (int p = 1; p <= players; ++p) {
        tl.open_object();
        tl.number("participantId", p);
        tl.text("puuid", "synthetic-" + std::to_string(number) + "-" + std::to_string(p));
        tl.close_object();
    }
    tl.close_array();
    tl.close_object();
    tl.close_object();
    return {m.take(), tl.take()};
}

// Makes and writes one game at a time, so memory does not grow with the number of games. The
// result is the summed length of the texts. Files of the same name in the directory are replaced.
std::uint64_t write_synthetic_games(const facts& known, const synth_options& options, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::uint64_t bytes = 0;
    for (std::size_t n = 0; n < options.games; ++n) {
        synthetic_game g = synthetic_game_of(known, options, n);
        const std::string stem = (dir / ("SYN1_" + std::to_string(n))).string();
        std::ofstream(stem + ".json", std::ios::binary) << g.match;
        std::ofstream(stem + "_timeline.json", std::ios::binary) << g.timeline;
        bytes += g.match.size() + g.timeline.size();
    }
    return bytes;
}

}  // namespace rarezaru::stats
