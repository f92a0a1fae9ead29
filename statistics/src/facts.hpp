#pragma once
// What the app knows about a catalogue's items and champions, read from the facts file that the
// app's own modules export (stats/facts/export-facts.ts). Nothing here is typed in by hand.

#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace rarezaru::stats {

struct item_fact {
    bool completed = false;  // fills a build slot, by the app's completed-item rule
    double armor = 0;
    double mr = 0;
};

struct champion_fact {
    std::string id;    // the catalogue id, the statistics file's key
    std::string name;  // display name
    std::string cls;   // the app's class of the champion
    double phys = 0, magic = 0, tru = 0;
    int healer = 0;  // 1 major, 2 lesser, 0 none
    bool tank = false;
    bool assassin = false;
    bool hard_cc = false;
};

// Which counter lists a class's kit has, and whether an assassin threatens it.
struct class_fact {
    bool fragile = false;
    bool antiheal = false;
    bool antitank = false;
    bool vs_phys_burst = false;
    bool vs_magic_burst = false;
};

struct rule_numbers {
    double fed_gold_lead = 0;
    int kill_lead_min = 0;
    double magic_boots_share = 0;
    int hard_cc_boots_count = 0;
    int penetration_tanks = 0;
};

// A team judged by the app's rules, kept for the test that holds the census here to them.
struct census_case {
    std::string player;
    std::vector<std::string> enemies;
    std::vector<std::string> buckets;
};

struct facts {
    std::string version;
    rule_numbers rules;
    std::unordered_map<int, item_fact> items;
    std::map<std::string, champion_fact> champions;
    std::unordered_map<std::string, const champion_fact*> by_lower_id;
    std::map<std::string, class_fact> classes;
    std::vector<census_case> census_cases;

    facts() = default;
    facts(const facts&) = delete;  // by_lower_id points into champions
    facts& operator=(const facts&) = delete;

    const item_fact* item(int id) const;
    // The champion whose catalogue id equals `name` ignoring case ("FiddleSticks" is "Fiddlesticks").
    const champion_fact* champion_named(std::string_view name) const;
    const class_fact& class_of(const champion_fact& champion) const;
};

// Throws std::runtime_error with a readable message when the file is missing or malformed.
void load_facts(const std::filesystem::path& path, facts& into);

std::string lower_ascii(std::string_view text);

}  // namespace rarezaru::stats
