#include "stats_file.hpp"

#include <simdjson.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace rarezaru::stats {

namespace {

void text(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

void key(std::string& out, std::string_view k) {
    text(out, k);
    out += ':';
}

void number(std::string& out, std::int64_t v) { out += std::to_string(v); }

void number(std::string& out, double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Opens `{`, writes members through `each`, closes; a comma between members.
class members {
public:
    explicit members(std::string& out) : out_(out) { out_ += '{'; }
    ~members() { out_ += '}'; }
    std::string& next(std::string_view k) {
        if (!first_) out_ += ',';
        first_ = false;
        key(out_, k);
        return out_;
    }

private:
    std::string& out_;
    bool first_ = true;
};

bool has_picks(const item_table& t) {
    for (const auto& [id, c] : t) {
        if (c.p != 0) return true;
    }
    return false;
}

void item_records(std::string& out, const item_table& t) {
    members m(out);
    for (const auto& [id, c] : t) {
        if (c.p == 0 && c.w == 0) continue;
        members r(m.next(std::to_string(id)));
        number(r.next("p"), c.p);
        number(r.next("w"), c.w);
    }
}

void champion_entry(std::string& out, const champion_counts& c, bool partial) {
    members m(out);
    number(m.next("games"), c.games);
    number(m.next("wins"), c.wins);
    item_records(m.next("items"), c.items);
    {
        members slots(m.next("slots"));
        for (const auto& [id, s] : c.slots) {
            members r(slots.next(std::to_string(id)));
            number(r.next("o1"), s.o1);
            number(r.next("o2"), s.o2);
            number(r.next("o3"), s.o3);
            if (partial) {
                number(r.next("minsMs"), s.mins_ms);
            } else {
                number(r.next("mins"), static_cast<double>(s.mins_ms) / 60000.0);
            }
            number(r.next("minN"), s.min_n);
        }
    }
    {
        members buckets(m.next("buckets"));
        for (const auto& [name, t] : c.buckets) {
            if (has_picks(t)) item_records(buckets.next(name), t);
        }
    }
    {
        members games(m.next("bucketGames"));
        for (const auto& [name, n] : c.bucket_games) {
            if (n != 0) number(games.next(name), n);
        }
    }
    {
        members resp(m.next("resp"));
        for (const auto& [name, r] : c.resp) {
            if (r.total == 0 && r.def == 0) continue;
            members rec(resp.next(name));
            number(rec.next("def"), r.def);
            number(rec.next("total"), r.total);
        }
    }
}

void champions(std::string& out, const patch_sample& sample, bool partial) {
    members m(out);
    for (const auto& [id, c] : sample.champions) champion_entry(m.next(id), c, partial);
}

std::int64_t get_int(simdjson::dom::object o, const char* k) {
    std::int64_t v = 0;
    if (o[k].get(v)) return 0;
    return v;
}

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
        auto& c = into[item_id(k)];
        c.p += get_int(r, "p");
        c.w += get_int(r, "w");
    }
}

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
    std::string out;
    {
        members m(out);
        number(m.next("schema"), std::int64_t{1});
        text(m.next("generatedAt"), generated_at);
        text(m.next("version"), patch);
        number(m.next("games"), sample.games);
        champions(m.next("champions"), sample, false);
    }
    out += '\n';
    return out;
}

std::string partial_json(const aggregate& counts) {
    std::string out;
    {
        members m(out);
        number(m.next("partial"), std::int64_t{1});
        number(m.next("filesRead"), counts.files_read);
        number(m.next("bytesRead"), counts.bytes_read);
        {
            members patches(m.next("patches"));
            for (const auto& [patch, sample] : counts.patches) {
                members p(patches.next(patch));
                number(p.next("games"), sample.games);
                champions(p.next("champions"), sample, true);
            }
        }
        {
            members skipped(m.next("skipped"));
            for (const auto& [reason, r] : counts.skipped) {
                members s(skipped.next(reason));
                number(s.next("count"), r.count);
                std::string& list = s.next("examples");
                list += '[';
                for (std::size_t i = 0; i < r.examples.size(); ++i) {
                    if (i) list += ',';
                    text(list, r.examples[i]);
                }
                list += ']';
            }
        }
    }
    out += '\n';
    return out;
}

void read_partial(const char* bytes, std::size_t size, aggregate& into) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(bytes, size);
    simdjson::dom::object top;
    std::int64_t marker = 0;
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

void write_file_atomically(const std::filesystem::path& target, const std::string& content) {
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(dir);
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, target);
}

std::string generated_at_now() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace rarezaru::stats
