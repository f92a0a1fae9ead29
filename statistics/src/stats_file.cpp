/*
 * Turns aggregates into JSON and back. One set of writers serves both outputs, with a flag
 * choosing exact milliseconds for a shard's partial or minutes for the statistics file. Reading a
 * partial sums its counters into a fresh aggregate and merges that into the caller's at the end,
 * so a text that throws while being read leaves the caller's counts as they were. The readers look
 * keys up by the spelling the writers use, and a missing counter reads as zero instead of failing,
 * so both sides must change together.
 */
#include "stats_file.hpp"

#include "json_writer.hpp"

#include <simdjson.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace rarezaru::stats {

namespace {

// Items with neither picks nor wins are left out; a reader that finds no entry adds nothing, so
// the totals stay the same.
void item_records(json_writer& out, std::string_view key, const item_table& t) {
    out.open_object(key);
    for (const auto& [id, c] : t) {
        if (c.p == 0 && c.w == 0) continue;
        out.open_object(std::to_string(id)).number("p", c.p).number("w", c.w).close_object();
    }
    out.close_object();
}

// Decides whether a bucket is written at all. Only `p` counts here, so a bucket whose items have
// wins but no picks is dropped whole.
bool has_picks(const item_table& t) {
    for (const auto& [id, c] : t) {
        if (c.p != 0) return true;
    }
    return false;
}

void champion_entry(json_writer& out, const std::string& id, const champion_counts& c, bool partial) {
    out.open_object(id).number("games", c.games).number("wins", c.wins);
    item_records(out, "items", c.items);
    out.open_object("slots");
    for (const auto& [item, s] : c.slots) {
        out.open_object(std::to_string(item)).number("o1", s.o1).number("o2", s.o2).number("o3", s.o3);
        // A partial keeps the integer sum, so shards add up without rounding. The final file gets
        // minutes: 90000 ms becomes 1.5. It is still a sum, to be divided by minN for a mean.
        if (partial) {
            out.number("minsMs", s.mins_ms);
        } else {
            out.fraction("mins", static_cast<double>(s.mins_ms) / 60000.0);
        }
        out.number("minN", s.min_n).close_object();
    }
    out.close_object().open_object("buckets");
    for (const auto& [name, t] : c.buckets) {
        if (has_picks(t)) item_records(out, name, t);
    }
    out.close_object().open_object("bucketGames");
    for (const auto& [name, n] : c.bucket_games) {
        if (n != 0) out.number(name, n);
    }
    out.close_object().open_object("resp");
    for (const auto& [name, r] : c.resp) {
        if (r.total == 0 && r.def == 0) continue;
        out.open_object(name).number("def", r.def).number("total", r.total).close_object();
    }
    out.close_object().close_object();
}

void champions(json_writer& out, const patch_sample& sample, bool partial) {
    out.open_object("champions");
    for (const auto& [id, c] : sample.champions) champion_entry(out, id, c, partial);
    out.close_object();
}

// A missing key, or a value that is not an integer, gives 0. Callers add the result to a counter,
// so such a field changes nothing.
std::int64_t get_int(simdjson::dom::object o, const char* k) {
    std::int64_t v = 0;
    if (o[k].get(v)) return 0;
    return v;
}

// The whole key must be a number: "3031" gives 3031, while "3031x" and an empty key throw, which
// ends the read of the partial.
int item_id(std::string_view k) {
    int id = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), id);
    if (ec != std::errc() || p != k.data() + k.size()) throw std::runtime_error("item key is not a number");
    return id;
}

void read_items(simdjson::dom::object o, item_table& into) {
    for (auto [k, v] : o) {
        simdjson::dom::object r;
        if (v.get(r)) continue;
        // Adding instead of assigning means that a key repeated within the object is summed.
        auto& c = into[item_id(k)];
        c.p += get_int(r, "p");
        c.w += get_int(r, "w");
    }
}

// Reads back the partial form that champion_entry writes, so slot time comes from minsMs and not
// from mins. Each section is optional: when one is missing or is not an object, its table is left
// as it is.
void read_champion(simdjson::dom::object o, champion_counts& c) {
    c.games += get_int(o, "games");
    c.wins += get_int(o, "wins");
    simdjson::dom::object sub;
    if (!o["items"].get(sub)) read_items(sub, c.items);
    if (!o["slots"].get(sub)) {
        for (auto [k, v] : sub) {
            simdjson::dom::object r;
            if (v.get(r)) continue;
            auto& s = c.slots[item_id(k)];
            s.o1 += get_int(r, "o1");
            s.o2 += get_int(r, "o2");
            s.o3 += get_int(r, "o3");
            s.mins_ms += get_int(r, "minsMs");
            s.min_n += get_int(r, "minN");
        }
    }
    if (!o["buckets"].get(sub)) {
        for (auto [k, v] : sub) {
            simdjson::dom::object r;
            if (!v.get(r)) read_items(r, c.buckets[std::string(k)]);
        }
    }
    if (!o["bucketGames"].get(sub)) {
        for (auto [k, v] : sub) {
            std::int64_t n = 0;
            if (!v.get(n)) c.bucket_games[std::string(k)] += n;
        }
    }
    if (!o["resp"].get(sub)) {
        for (auto [k, v] : sub) {
            simdjson::dom::object r;
            if (v.get(r)) continue;
            auto& t = c.resp[std::string(k)];
            t.def += get_int(r, "def");
            t.total += get_int(r, "total");
        }
    }
}

}  // namespace

std::string statistics_json(const patch_sample& sample, const std::string& patch, const std::string& generated_at) {
    json_writer out;
    out.open_object().number("schema", 1).text("generatedAt", generated_at).text("version", patch).number("games", sample.games);
    champions(out, sample, false);
    out.close_object();
    return out.take() + '\n';
}

std::string partial_json(const aggregate& counts) {
    json_writer out;
    out.open_object().number("partial", 1).number("filesRead", counts.files_read).number("bytesRead", counts.bytes_read);
    out.open_object("patches");
    for (const auto& [patch, sample] : counts.patches) {
        out.open_object(patch).number("games", sample.games);
        champions(out, sample, true);
        out.close_object();
    }
    out.close_object().open_object("skipped");
    for (const auto& [reason, r] : counts.skipped) {
        out.open_object(reason).number("count", r.count).open_array("examples");
        for (const auto& example : r.examples) out.text({}, example);
        out.close_array().close_object();
    }
    out.close_object().close_object();
    return out.take() + '\n';
}

void read_partial(const char* bytes, std::size_t size, aggregate& into) {
    simdjson::dom::parser parser;
    // Copies the text with the padding simdjson needs, so the caller's buffer needs none. The
    // parser owns the parsed document and must outlive the objects taken from it below.
    simdjson::padded_string padded(bytes, size);
    simdjson::dom::object top;
    std::int64_t marker = 0;
    // The conditions run in order, so the marker is looked up only in a text that parsed to an
    // object. A finished statistics file has no such marker and is refused too.
    if (parser.parse(padded).get(top) || top["partial"].get(marker) || marker != 1) {
        throw std::runtime_error("not a partial aggregate");
    }
    aggregate part;
    part.files_read = get_int(top, "filesRead");
    part.bytes_read = get_int(top, "bytesRead");
    simdjson::dom::object patches, skipped;
    if (!top["patches"].get(patches)) {
        for (auto [patch, v] : patches) {
            simdjson::dom::object p, champs;
            if (v.get(p)) continue;
            auto& sample = part.patches[std::string(patch)];
            // Added before the champions are looked at, so a patch without a champions object
            // still brings its games.
            sample.games += get_int(p, "games");
            if (p["champions"].get(champs)) continue;
            for (auto [id, cv] : champs) {
                simdjson::dom::object c;
                if (!cv.get(c)) read_champion(c, sample.champions[std::string(id)]);
            }
        }
    }
    if (!top["skipped"].get(skipped)) {
        for (auto [reason, v] : skipped) {
            simdjson::dom::object s;
            if (v.get(s)) continue;
            auto& r = part.skipped[std::string(reason)];
            r.count += get_int(s, "count");
            simdjson::dom::array list;
            if (s["examples"].get(list)) continue;
            for (auto e : list) {
                std::string_view name;
                if (!e.get(name)) r.examples.emplace_back(name);
            }
        }
    }
    merge_into(into, part);
}

std::string generated_at(const std::optional<std::string>& source_date_epoch) {
    std::time_t now = std::time(nullptr);
    // The value is seconds since 1970: 86400 gives 1970-01-02T00:00:00Z. Text that does not begin
    // with a number reads as 0.
    if (source_date_epoch) now = static_cast<std::time_t>(std::strtoll(source_date_epoch->c_str(), nullptr, 10));
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace rarezaru::stats
