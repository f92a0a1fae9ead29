/*
 * Loads the facts JSON through simdjson into lookup tables and answers queries on them. load_facts
 * throws when the file or one of its four main objects cannot be used, while a missing or mistyped
 * field within an entry becomes false, 0 or empty text. Lookups by item or champion return null
 * when nothing matches; class_of returns a default class instead. The index by_lower_id points
 * into champions, so that table must keep its entries for as long as the index is used.
 */
#include "facts.hpp"

#include <simdjson.h>

#include <stdexcept>

namespace rarezaru::stats {

namespace {

// class_of hands this out by reference, so it has to outlive the call and cannot be a local there.
const class_fact no_class{};

std::runtime_error malformed(const std::filesystem::path& path, const std::string& what) {
    return std::runtime_error("facts file " + path.string() + ": " + what);
}

bool flag(simdjson::dom::object o, const char* key) {
    bool v = false;
    return o[key].get(v) == simdjson::SUCCESS && v;
}

double number(simdjson::dom::object o, const char* key) {
    double v = 0;
    if (o[key].get(v) != simdjson::SUCCESS) {
        std::int64_t i = 0;
        if (o[key].get(i) == simdjson::SUCCESS) return static_cast<double>(i);
        return 0;
    }
    return v;
}

std::string text(simdjson::dom::object o, const char* key) {
    std::string_view v;
    if (o[key].get(v) != simdjson::SUCCESS) return {};
    return std::string(v);
}

}  // namespace

// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

const item_fact* facts::item(int id) const {
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
}

const champion_fact* facts::champion_named(std::string_view name) const {
    // The index keys went through the same lowering, so "FiddleSticks" finds an entry stored as
    // "Fiddlesticks".
    auto it = by_lower_id.find(lower_ascii(name));
    return it == by_lower_id.end() ? nullptr : it->second;
}

const class_fact& facts::class_of(const champion_fact& champion) const {
    auto it = classes.find(champion.cls);
    return it == classes.end() ? no_class : it->second;
}

void load_facts(const std::filesystem::path& path, facts& into) {
    // The elements and string views below refer to the parser's memory, so it must live until the
    // end of the function, and text that is kept is copied into std::string.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.load(path.string()).get(root) != simdjson::SUCCESS) throw malformed(path, "cannot be read as JSON");
    simdjson::dom::object top;
    if (root.get(top) != simdjson::SUCCESS) throw malformed(path, "is not an object");

    into.version = text(top, "version");
    simdjson::dom::object rules, items, champions, classes;
    // get returns an error code that is zero on success, so the first of the four that is absent
    // or not an object makes the condition true.
    if (top["rules"].get(rules) || top["items"].get(items) || top["champions"].get(champions) ||
        top["classes"].get(classes)) {
        throw malformed(path, "lacks rules, items, champions or classes");
    }
    into.rules.fed_gold_lead = number(rules, "fedGoldLead");
    into.rules.kill_lead_min = static_cast<int>(number(rules, "killLeadMin"));
    into.rules.magic_boots_share = number(rules, "magicBootsShare");
    into.rules.hard_cc_boots_count = static_cast<int>(number(rules, "hardCCBootsCount"));
    into.rules.penetration_tanks = static_cast<int>(number(rules, "penetrationTanks"));

    for (auto [key, value] : items) {
        simdjson::dom::object o;
        // An entry that is not an object is passed over without failing the load; the loops below
        // do the same.
        if (value.get(o)) continue;
        int id = 0;
        // Builds the number digit by digit, "3157" going through 3, 31, 315 and 3157. The key must
        // consist of decimal digits.
        for (char c : key) id = id * 10 + (c - '0');
        into.items[id] = item_fact{flag(o, "completed"), number(o, "armor"), number(o, "mr")};
    }
    for (auto [key, value] : champions) {
        simdjson::dom::object o;
        if (value.get(o)) continue;
        champion_fact c;
        c.id = std::string(key);
        c.name = text(o, "name");
        c.cls = text(o, "class");
        c.phys = number(o, "phys");
        c.magic = number(o, "magic");
        c.tru = number(o, "tru");
        c.healer = static_cast<int>(number(o, "healer"));
        c.tank = flag(o, "tank");
        c.assassin = flag(o, "assassin");
        c.hard_cc = flag(o, "hardCC");
        into.champions[c.id] = std::move(c);
    }
    // Runs once the champions are all in place, because it stores the addresses of the table's own
    // entries, not of the loop's local c.
    for (const auto& [id, c] : into.champions) into.by_lower_id[lower_ascii(id)] = &c;
    for (auto [key, value] : classes) {
        simdjson::dom::object o;
        if (value.get(o)) continue;
        into.classes[std::string(key)] = class_fact{flag(o, "fragile"), flag(o, "antiheal"), flag(o, "antitank"),
                                                    flag(o, "vsPhysBurst"), flag(o, "vsMagicBurst")};
    }
    simdjson::dom::array cases;
    // These cases are optional: without them the load still succeeds and adds none.
    if (top["censusCases"].get(cases) == simdjson::SUCCESS) {
        for (auto value : cases) {
            simdjson::dom::object o;
            if (value.get(o)) continue;
            census_case c;
            c.player = text(o, "player");
            simdjson::dom::array list;
            if (o["enemies"].get(list) == simdjson::SUCCESS) {
                for (auto e : list) {
                    std::string_view s;
                    if (e.get(s) == simdjson::SUCCESS) c.enemies.emplace_back(s);
                }
            }
            if (o["buckets"].get(list) == simdjson::SUCCESS) {
                for (auto e : list) {
                    std::string_view s;
                    if (e.get(s) == simdjson::SUCCESS) c.buckets.emplace_back(s);
                }
            }
            into.census_cases.push_back(std::move(c));
        }
    }
    // Without champions or items the lookups could find nothing, so that counts as a bad file;
    // empty classes are accepted because class_of has its default. A throw here leaves what was
    // already read in `into`.
    if (into.champions.empty() || into.items.empty()) throw malformed(path, "has no champions or no items");
}

}  // namespace rarezaru::stats
