#include "game_record.hpp"

#include <algorithm>

namespace rarezaru::stats {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Integers as the records write them; a float or a missing member reads as absent.
std::optional<std::int64_t> integer(object o, std::string_view key) {
    std::int64_t v = 0;
    if (o[key].get(v) == simdjson::SUCCESS) return v;
    std::uint64_t u = 0;
    if (o[key].get(u) == simdjson::SUCCESS) return static_cast<std::int64_t>(u);
    return std::nullopt;
}

std::int64_t integer_or_zero(object o, std::string_view key) { return integer(o, key).value_or(0); }

bool valid_participant(std::int64_t id) { return id >= 1 && id <= max_participants; }

struct timed_event {
    std::int64_t t;
    int kind;  // 0 purchase, 1 undo
    int participant;
    int item;
};

}  // namespace

std::string patch_of(std::string_view game_version) {
    std::size_t first = game_version.find('.');
    if (first == 0 || first == std::string_view::npos) return {};
    std::size_t second = game_version.find('.', first + 1);
    std::string_view patch = game_version.substr(0, second);
    if (patch.size() == first + 1) return {};
    for (char c : patch) {
        if (c != '.' && (c < '0' || c > '9')) return {};
    }
    return std::string(patch);
}

record_problem read_match(simdjson::dom::parser& parser, const char* bytes, std::size_t size, match_summary& out) {
    element root;
    if (parser.parse(bytes, size, false).get(root)) return "not JSON";
    object top, info;
    if (root.get(top)) return "not an object";
    if (top["info"].get(info)) return "match without info";
    auto queue = integer(info, "queueId");
    std::string_view version;
    auto duration = integer(info, "gameDuration");
    if (!queue || info["gameVersion"].get(version) || !duration) return "match without queue, version or duration";
    out.queue = static_cast<int>(*queue);
    out.patch = patch_of(version);
    if (out.patch.empty()) return "match without queue, version or duration";
    // Records before 11.20 give the duration in milliseconds and have no end timestamp.
    element end;
    const bool seconds = info["gameEndTimestamp"].get(end) == simdjson::SUCCESS;
    out.duration_s = seconds ? *duration : *duration / 1000;

    array list;
    if (info["participants"].get(list)) return "match without participants";
    out.participants.clear();
    out.early_surrender = false;
    for (element e : list) {
        object p;
        if (e.get(p)) return "match without participants";
        participant q;
        auto id = integer(p, "participantId");
        auto team = integer(p, "teamId");
        std::string_view name;
        bool win = false;
        if (!id || !valid_participant(*id) || !team || p["championName"].get(name) || p["win"].get(win)) {
            return "participant without id, team, champion or result";
        }
        q.id = static_cast<int>(*id);
        q.team = static_cast<int>(*team);
        q.champion_name = std::string(name);
        q.win = win;
        bool surrendered = false;
        if (p["gameEndedInEarlySurrender"].get(surrendered) == simdjson::SUCCESS && surrendered) {
            out.early_surrender = true;
        }
        out.participants.push_back(std::move(q));
    }
    if (out.participants.empty()) return "match without participants";
    std::sort(out.participants.begin(), out.participants.end(),
              [](const participant& a, const participant& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < out.participants.size(); ++i) {
        if (out.participants[i].id == out.participants[i - 1].id) return "participant without id, team, champion or result";
    }
    return std::nullopt;
}

record_problem read_timeline(simdjson::dom::parser& parser, const char* bytes, std::size_t size,
                             timeline_summary& out) {
    element root;
    if (parser.parse(bytes, size, false).get(root)) return "not JSON";
    object top, info;
    if (root.get(top)) return "not an object";
    array frames;
    if (top["info"].get(info) || info["frames"].get(frames)) return "timeline without frames";

    for (auto& list : out.purchases) list.clear();
    out.kills.clear();
    out.frames.clear();
    std::vector<timed_event> shop;

    for (element fe : frames) {
        object frame;
        if (fe.get(frame)) return "timeline without frames";
        gold_frame gold;
        gold.t = integer_or_zero(frame, "timestamp");
        object players;
        if (frame["participantFrames"].get(players) == simdjson::SUCCESS) {
            for (auto [key, value] : players) {
                int id = 0;
                for (char c : key) id = id * 10 + (c - '0');
                object pf;
                if (!valid_participant(id) || value.get(pf)) continue;
                gold.total_gold[static_cast<std::size_t>(id)] = integer_or_zero(pf, "totalGold");
            }
        }
        out.frames.push_back(gold);
        array events;
        if (frame["events"].get(events)) continue;
        for (element ee : events) {
            object ev;
            std::string_view type;
            if (ee.get(ev) || ev["type"].get(type)) continue;
            if (type == "ITEM_PURCHASED" || type == "ITEM_UNDO") {
                const bool undo = type == "ITEM_UNDO";
                auto id = integer(ev, "participantId");
                auto item = integer(ev, undo ? "beforeId" : "itemId");
                if (!id || !valid_participant(*id) || !item) continue;
                if (undo && *item == 0) continue;  // an undone sale removes no purchase
                shop.push_back({integer_or_zero(ev, "timestamp"), undo ? 1 : 0, static_cast<int>(*id),
                                static_cast<int>(*item)});
            } else if (type == "CHAMPION_KILL") {
                auto victim = integer(ev, "victimId");
                if (!victim || !valid_participant(*victim)) continue;
                kill k;
                k.t = integer_or_zero(ev, "timestamp");
                k.victim = static_cast<int>(*victim);
                array received;
                if (ev["victimDamageReceived"].get(received) == simdjson::SUCCESS) {
                    for (element de : received) {
                        object d;
                        if (de.get(d)) continue;
                        k.physical += integer_or_zero(d, "physicalDamage");
                        k.magic += integer_or_zero(d, "magicDamage");
                    }
                }
                out.kills.push_back(k);
            }
        }
    }
    // Events are written in time order; a stable sort keeps that order between equal stamps.
    std::stable_sort(shop.begin(), shop.end(), [](const timed_event& a, const timed_event& b) { return a.t < b.t; });
    std::stable_sort(out.kills.begin(), out.kills.end(), [](const kill& a, const kill& b) { return a.t < b.t; });
    for (const timed_event& e : shop) {
        auto& list = out.purchases[static_cast<std::size_t>(e.participant)];
        if (e.kind == 0) {
            list.push_back({e.t, e.item});
            continue;
        }
        // An undo takes back the latest remaining purchase of that item.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->item == e.item) {
                list.erase(std::next(it).base());
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace rarezaru::stats
