/*
 * Totals an enemy team's damage and traits, holds them against the thresholds in the facts, and
 * returns the bucket names that result for one player. The magic share and the hard_cc count work
 * for any player; the other conditions also need a matching flag of the player's class, so the
 * same enemies can give two players different buckets.
 */
#include "census.hpp"

#include <cstdio>
#include <cstdlib>

namespace rarezaru::stats {

namespace {

// Shares are sums divided by sums; like the app, compare them at 12 significant digits so that
// 0.44999999999999996 reaches a threshold of 0.45.
double without_float_noise(double value) {
    char text[40];
    // One digit before the point and eleven after it make the twelve: 0.44999999999999996 prints
    // as 4.50000000000e-01 and reads back as 0.45.
    std::snprintf(text, sizeof text, "%.11e", value);
    return std::strtod(text, nullptr);
}

}  // namespace

std::vector<std::string> consulted_buckets(const facts& known, const champion_fact& player,
                                           std::span<const champion_fact* const> enemies) {
    double phys = 0, magic = 0, tru = 0;
    int major_healers = 0, lesser_healers = 0, tanks = 0, hard_cc = 0;
    const champion_fact* first_assassin = nullptr;
    for (const champion_fact* e : enemies) {
        phys += e->phys;
        magic += e->magic;
        tru += e->tru;
        if (e->healer == 1) ++major_healers;
        if (e->healer == 2) ++lesser_healers;
        if (e->tank) ++tanks;
        if (e->assassin && first_assassin == nullptr) first_assassin = e;
        if (e->hard_cc) ++hard_cc;
    }
    // With no enemies the sums are 0; dividing by 1 then gives a share of 0 instead of NaN.
    const double total = phys + magic + tru == 0 ? 1 : phys + magic + tru;
    const double magic_share = magic / total;
    const class_fact& kit = known.class_of(player);
    const rule_numbers& rules = known.rules;

    bool ap = without_float_noise(magic_share) >= rules.magic_boots_share || hard_cc >= rules.hard_cc_boots_count;
    const bool heal = (major_healers > 0 || lesser_healers > 0) && kit.antiheal;
    const bool tank_bucket = tanks >= rules.penetration_tanks && kit.antitank;
    bool adburst = false;
    if (first_assassin != nullptr && kit.fragile) {
        // Equal physical and magic damage counts as physical. The magic branch can only switch ap
        // on, never undo what the share or hard_cc test found.
        if (first_assassin->phys >= first_assassin->magic) {
            adburst = kit.vs_phys_burst;
        } else {
            ap = ap || kit.vs_magic_burst;
        }
    }
    std::vector<std::string> buckets;
    // Tested in alphabetical order, which yields the ascending names without a sort.
    if (adburst) buckets.emplace_back("adburst");
    if (ap) buckets.emplace_back("ap");
    if (heal) buckets.emplace_back("heal");
    if (tank_bucket) buckets.emplace_back("tanks");
    return buckets;
}

}  // namespace rarezaru::stats
