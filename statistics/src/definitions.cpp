/*
 * Reads one game's timeline for each participant with a known champion and adds the findings to
 * that champion's counts. add_game first gathers what the players share: champions and teams by
 * participant id, deaths by team, and one gold frame. Then, player by player, build_of reduces the
 * purchases, count_bucket_items credits a whole build to a bucket, and count_situation credits
 * only what was completed after a moment. Loops that stop early rely on kills, frames and
 * purchases coming in time order.
 */
#include "definitions.hpp"

#include "census.hpp"

#include <algorithm>

namespace rarezaru::stats {

namespace {

struct first_purchase {
    int item;
    std::int64_t t;
};

// Completed purchases in time order, and the distinct completed items by first purchase.
struct build {
    std::vector<purchase> completed;
    std::vector<first_purchase> distinct;
};

// Items the facts lack or do not mark completed are dropped, so whatever stays in `completed` can
// be looked up again without a null check. Buying A, B and A again gives three completed entries
// but two distinct ones, A with its first time.
build build_of(const facts& known, const std::vector<purchase>& purchases) {
    build b;
    for (const purchase& p : purchases) {
        const item_fact* item = known.item(p.item);
        if (item == nullptr || !item->completed) continue;
        b.completed.push_back(p);
        auto seen = std::find_if(b.distinct.begin(), b.distinct.end(),
                                 [&](const first_purchase& f) { return f.item == p.item; });
        if (seen == b.distinct.end()) b.distinct.push_back({p.item, p.t});
    }
    return b;
}

void count_item(item_table& table, int item, bool win) {
    auto& c = table[item];
    c.p += 1;
    c.w += win ? 1 : 0;
}

// Works on the distinct items, so a game adds at most 1 to an item's p and that number cannot pass
// the bucket's games.
void count_bucket_items(champion_counts& c, const std::string& bucket, const build& b, bool win) {
    c.bucket_games[bucket] += 1;
    auto& table = c.buckets[bucket];
    for (const first_purchase& f : b.distinct) count_item(table, f.item, win);
}

enum class damage_kind { physical, magic, neither };

// A situation at `moment`: the first completed item after it goes into the bucket, and the next two
// completed purchases are the response, defensive when they give the resist that answers the damage.
void count_situation(const facts& known, champion_counts& c, const std::string& bucket, damage_kind kind,
                     std::int64_t moment, const build& b, bool win) {
    // The game counts for the bucket even when nothing was completed afterwards; items and
    // response then stay unchanged.
    c.bucket_games[bucket] += 1;
    int counted = 0;
    for (const purchase& p : b.completed) {
        // A purchase at the very moment is not yet an answer to it. With a moment of 840000 and
        // purchases at 800000, 900000, 1000000 and 1100000, the one at 900000 is the bucket's
        // item, and those at 900000 and 1000000 form the response.
        if (p.t <= moment) continue;
        if (counted == 0) count_item(c.buckets[bucket], p.item, win);
        // Needs a build made by build_of from the same facts, which guarantees that the item is
        // found.
        const item_fact* item = known.item(p.item);
        const double resist = kind == damage_kind::physical ? item->armor : item->mr;
        response_counts& resp = c.resp[bucket];
        resp.total += 1;
        resp.def += resist > 0 ? 1 : 0;
        if (++counted == response_purchases) break;
    }
}

// Equal amounts, including no damage at all, lean neither way, so such a death matches neither of
// the kinds second_death is asked for.
damage_kind lean_of(std::int64_t physical, std::int64_t magic) {
    if (physical > magic) return damage_kind::physical;
    if (magic > physical) return damage_kind::magic;
    return damage_kind::neither;
}

damage_kind lean_of(const champion_fact& c) {
    if (c.phys > c.magic) return damage_kind::physical;
    if (c.magic > c.phys) return damage_kind::magic;
    return damage_kind::neither;
}

// Takes a copy because it sorts. An odd count gives the middle value, an even one the mean of the
// middle two: 4000, 5000, 6000 and 9000 give 5500.
double median(std::vector<std::int64_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1) return static_cast<double>(values[n / 2]);
    return (static_cast<double>(values[n / 2 - 1]) + static_cast<double>(values[n / 2])) / 2;
}

// The moment of the second death up to 14:00 whose received damage leaned `kind`, if there was one.
std::optional<std::int64_t> second_death(const timeline_summary& timeline, int victim, damage_kind kind) {
    int deaths = 0;
    for (const kill& k : timeline.kills) {
        // A death at exactly 840000 still counts.
        if (k.t > deaths_cutoff_ms) break;
        // Deaths of another kind are passed over without resetting the count: physical, magic,
        // physical returns the time of the third death.
        if (k.victim != victim || lean_of(k.physical, k.magic) != kind) continue;
        if (++deaths == 2) return k.t;
    }
    return std::nullopt;
}

}  // namespace

// The limit is strict: a game of exactly 300 seconds is no remake unless it was surrendered early.
// add_game does not ask this itself, so its caller has to.
bool is_remake(const match_summary& match) { return match.early_surrender || match.duration_s < remake_below_s; }

void add_game(const facts& known, const match_summary& match, const timeline_summary& timeline,
              patch_sample& into, std::vector<std::string>& unknown) {
    into.games += 1;
    // Both arrays are indexed by participant id, so ids must not exceed max_participants. Ids that
    // do not occur keep a null champion and team 0.
    std::array<const champion_fact*, max_participants + 1> champion_of{};
    std::array<int, max_participants + 1> team_of{};
    for (const participant& p : match.participants) {
        champion_of[static_cast<std::size_t>(p.id)] = known.champion_named(p.champion_name);
        team_of[static_cast<std::size_t>(p.id)] = p.team;
        if (champion_of[static_cast<std::size_t>(p.id)] == nullptr) unknown.push_back(p.champion_name);
    }

    // Kills by team up to 15:00: each kill counts for the victim's enemies, executions too.
    std::map<int, std::int64_t> deaths_by_team;
    for (const kill& k : timeline.kills) {
        if (k.t > lead_cutoff_ms) break;
        const int team = team_of[static_cast<std::size_t>(k.victim)];
        if (team != 0) deaths_by_team[team] += 1;  // a victim the match record lacks counts for nobody
    }

    // The first frame at or after 14:00, for the fed enemies.
    const gold_frame* fed_frame = nullptr;
    // A game without a frame that late leaves fed_frame null and adds nothing to the fed buckets.
    for (const gold_frame& f : timeline.frames) {
        if (f.t >= fed_frame_ms) {
            fed_frame = &f;
            break;
        }
    }

    for (const participant& p : match.participants) {
        const champion_fact* me = champion_of[static_cast<std::size_t>(p.id)];
        // A player with an unknown champion gets no counts, yet that player's deaths and gold
        // still enter the figures of the others.
        if (me == nullptr) continue;
        champion_counts& c = into.champions[me->id];
        c.games += 1;
        c.wins += p.win ? 1 : 0;
        const build b = build_of(known, timeline.purchases[static_cast<std::size_t>(p.id)]);

        for (std::size_t i = 0; i < b.distinct.size(); ++i) {
            const first_purchase& f = b.distinct[i];
            count_item(c.items, f.item, p.win);
            slot_counts& s = c.slots[f.item];
            // Only the first three distinct items have a position count; a fourth still adds its
            // time below.
            if (i == 0) s.o1 += 1;
            if (i == 1) s.o2 += 1;
            if (i == 2) s.o3 += 1;
            s.mins_ms += f.t;
            s.min_n += 1;
        }

        // Behind / ahead by kills at 15:00.
        std::int64_t enemy_kills = 0, own_kills = 0;
        // A team's deaths are the other side's kills. If the player's team died 5 times and the
        // enemy 9 times, enemy_kills is 5 and own_kills 9, a lead of 4 for the player.
        for (const auto& [team, deaths] : deaths_by_team) (team == p.team ? enemy_kills : own_kills) += deaths;
        if (enemy_kills - own_kills >= known.rules.kill_lead_min) count_bucket_items(c, "behind", b, p.win);
        if (own_kills - enemy_kills >= known.rules.kill_lead_min) count_bucket_items(c, "ahead", b, p.win);

        // The enemy team, in participant order, for the census and the fed enemies.
        std::vector<const champion_fact*> enemies;
        std::vector<std::int64_t> enemy_gold;
        for (const participant& q : match.participants) {
            if (q.team == p.team) continue;
            const champion_fact* e = champion_of[static_cast<std::size_t>(q.id)];
            if (e != nullptr) enemies.push_back(e);
            // Gold goes in for unknown champions too, so the median covers the whole enemy team.
            if (fed_frame) enemy_gold.push_back(fed_frame->total_gold[static_cast<std::size_t>(q.id)]);
        }
        for (const std::string& bucket : consulted_buckets(known, *me, enemies)) count_bucket_items(c, bucket, b, p.win);

        // The two kinds are searched separately, so one player can fall in both buckets.
        if (auto t = second_death(timeline, p.id, damage_kind::physical)) {
            count_situation(known, c, "diedToAD2", damage_kind::physical, *t, b, p.win);
        }
        if (auto t = second_death(timeline, p.id, damage_kind::magic)) {
            count_situation(known, c, "diedToAP2", damage_kind::magic, *t, b, p.win);
        }

        if (fed_frame) {
            // The reference is the enemies' own median, so fed means ahead of their team mates,
            // not of this player. With 5000, 5200, 6000, 6100 and 9000 the median is 6000, and a
            // lead of 2500 would single out only the last.
            const double reference = median(enemy_gold);
            bool fed_ad = false, fed_ap = false;
            for (const participant& q : match.participants) {
                const champion_fact* e = champion_of[static_cast<std::size_t>(q.id)];
                if (q.team == p.team || e == nullptr) continue;
                const auto gold = static_cast<double>(fed_frame->total_gold[static_cast<std::size_t>(q.id)]);
                if (gold - reference < known.rules.fed_gold_lead) continue;
                // Flags rather than counts: two fed enemies of the same lean still record one
                // situation.
                fed_ad = fed_ad || lean_of(*e) == damage_kind::physical;
                fed_ap = fed_ap || lean_of(*e) == damage_kind::magic;
            }
            // The frame's own time is the moment, not 14:00, since the gold was measured then.
            if (fed_ad) count_situation(known, c, "fedAD", damage_kind::physical, fed_frame->t, b, p.win);
            if (fed_ap) count_situation(known, c, "fedAP", damage_kind::magic, fed_frame->t, b, p.win);
        }
    }
}

}  // namespace rarezaru::stats
