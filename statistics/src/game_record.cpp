/*
 * Turns the raw bytes of a match record and of its timeline into the plain summaries the
 * statistics count from. The match goes through simdjson's DOM parser and is checked member by
 * member. The timeline goes through the on-demand parser in one forward pass, from frames to
 * events to damage entries; purchases and undos are first gathered in one flat list and applied
 * per participant afterwards. Both readers fill a summary the caller owns and may reuse, so a
 * summary is meaningful only when no problem was returned: after a failure it can be half filled
 * or still hold an earlier game.
 */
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
    // The parser keeps an integer above the signed 64-bit range as unsigned, so the first read
    // refuses it and this one takes it. The cast wraps: 2^64 - 1 comes out as -1.
    std::uint64_t u = 0;
    if (o[key].get(u) == simdjson::SUCCESS) return static_cast<std::int64_t>(u);
    return std::nullopt;
}

// Tests the full 64-bit value before it is narrowed to int, where 4294967297 would turn into 1.
// Ids that pass index the arrays of max_participants + 1 slots directly; slot 0 stays unused.
bool valid_participant(std::int64_t id) { return id >= 1 && id <= max_participants; }

}  // namespace

std::string patch_of(std::string_view game_version) {
    // In "13.20.536.9576" the dots are at 2 and 5, so the first five characters are kept. Without
    // a second dot, find gives npos and substr takes the whole text: "14.1" stays "14.1".
    std::size_t first = game_version.find('.');
    if (first == 0 || first == std::string_view::npos) return {};
    std::size_t second = game_version.find('.', first + 1);
    std::string_view patch = game_version.substr(0, second);
    // Catches a missing second number, as in "13." or "13..5", where the cut ends right after the
    // first dot.
    if (patch.size() == first + 1) return {};
    for (char c : patch) {
        if (c != '.' && (c < '0' || c > '9')) return {};
    }
    return std::string(patch);
}

record_problem read_match(simdjson::dom::parser& parser, const char* bytes, std::size_t size, match_summary& out) {
    element root;
    // The false tells the parser not to copy the text into a buffer of its own, so the caller's
    // bytes must be followed by simdjson's padding.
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
    // A version that patch_of cannot read is reported like an absent one, so both fall under the
    // same reason.
    if (out.patch.empty()) return "match without queue, version or duration";
    // Records before 11.20 give the duration in milliseconds and have no end timestamp.
    element end;
    const bool seconds = info["gameEndTimestamp"].get(end) == simdjson::SUCCESS;
    // With an end timestamp 1800 stays 1800; without one 1800000 becomes 1800, the division
    // dropping any part of a second.
    out.duration_s = seconds ? *duration : *duration / 1000;

    array list;
    if (info["participants"].get(list)) return "match without participants";
    // The summary may come from an earlier game. The flag needs its reset too, since the loop
    // below only ever sets it to true.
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
        // Optional, unlike the members above: absent or not a boolean counts as no surrender. One
        // participant's flag is enough to mark the whole game.
        bool surrendered = false;
        if (p["gameEndedInEarlySurrender"].get(surrendered) == simdjson::SUCCESS && surrendered) {
            out.early_surrender = true;
        }
        out.participants.push_back(std::move(q));
    }
    if (out.participants.empty()) return "match without participants";
    // Sorting gives the promised id order and also puts equal ids side by side, so the loop below
    // finds a duplicate by comparing neighbours: 3, 1, 3 becomes 1, 3, 3.
    std::sort(out.participants.begin(), out.participants.end(),
              [](const participant& a, const participant& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < out.participants.size(); ++i) {
        if (out.participants[i].id == out.participants[i - 1].id) return "participant without id, team, champion or result";
    }
    return std::nullopt;
}

namespace {

namespace od = simdjson::ondemand;

// What a broken timeline is called: a member missing or of the wrong type, or text that is no JSON.
std::string timeline_problem(simdjson::error_code error) {
    if (error == simdjson::NO_SUCH_FIELD || error == simdjson::INCORRECT_TYPE) return "timeline without frames";
    return "not JSON";
}

// Adds to the totals in `k` instead of setting them, because each source has its own entry:
// physical amounts of 300 and 200 give 500. An error is passed up and ends the reading of the
// whole timeline.
simdjson::error_code read_damage(od::value value, kill& k) {
    od::array received;
    if (auto error = value.get_array().get(received)) return error;
    for (auto entry : received) {
        od::object source;
        if (auto error = entry.get_object().get(source)) return error;
        for (auto member : source) {
            od::field f;
            if (auto error = std::move(member).get(f)) return error;
            const od::raw_json_string key = f.key();
            std::int64_t amount = 0;
            if (key == "physicalDamage") {
                if (auto error = f.value().get_int64().get(amount)) return error;
                k.physical += amount;
            } else if (key == "magicDamage") {
                if (auto error = f.value().get_int64().get(amount)) return error;
                k.magic += amount;
            }
        }
    }
    return simdjson::SUCCESS;
}

// One event, read in a single pass over its members (the records write "type" last).
simdjson::error_code read_event(od::object event, std::vector<shop_event>& shop, std::vector<kill>& kills) {
    std::string_view type;
    // Optional, so that a member the event lacks differs from a 0; an undo's beforeId of 0 has a
    // meaning of its own.
    std::optional<std::int64_t> participant, item, before, victim;
    std::int64_t t = 0;
    kill k;
    for (auto member : event) {
        od::field f;
        if (auto error = std::move(member).get(f)) return error;
        // Keys compared as written, unescaped: every key the records use is plain text.
        const od::raw_json_string key = f.key();
        std::int64_t number = 0;
        auto integer_member = [&](std::optional<std::int64_t>& into) {
            auto error = f.value().get_int64().get(number);
            if (!error) into = number;
            return error;
        };
        // A key not listed below leaves this at SUCCESS and its value untouched; the parser skips
        // it when the loop moves on.
        simdjson::error_code error = simdjson::SUCCESS;
        if (key == "type") {
            error = f.value().get_string().get(type);
        } else if (key == "participantId") {
            error = integer_member(participant);
        } else if (key == "itemId") {
            error = integer_member(item);
        } else if (key == "beforeId") {
            error = integer_member(before);
        } else if (key == "victimId") {
            error = integer_member(victim);
        } else if (key == "timestamp") {
            error = f.value().get_int64().get(t);
        } else if (key == "victimDamageReceived") {
            error = read_damage(f.value(), k);
        }
        if (error) return error;
    }
    if (type == "ITEM_PURCHASED" || type == "ITEM_UNDO") {
        const bool undo = type == "ITEM_UNDO";
        // A purchase names its item in itemId, an undo in beforeId.
        const auto& what = undo ? before : item;
        // SUCCESS here means "go on with the next event": one without a usable participant or item
        // is dropped, and the timeline stays valid.
        if (!participant || !valid_participant(*participant) || !what) return simdjson::SUCCESS;
        if (undo && *what == 0) return simdjson::SUCCESS;  // an undone sale removes no purchase
        shop.push_back({t, undo, static_cast<int>(*participant), static_cast<int>(*what)});
    } else if (type == "CHAMPION_KILL" && victim && valid_participant(*victim)) {
        // The damage is in `k` already, added by read_damage as its member went by, so only the
        // time and the victim are left to fill.
        k.t = t;
        k.victim = static_cast<int>(*victim);
        kills.push_back(k);
    }
    return simdjson::SUCCESS;
}

simdjson::error_code read_gold(od::object players, gold_frame& gold) {
    for (auto member : players) {
        od::field f;
        if (auto error = std::move(member).get(f)) return error;
        int id = 0;
        int digits = 0;
        // Reads the digits straight from the raw key, which ends at its closing quote: "10" gives
        // 1, then 10. Stopping at three digits keeps `id` from overflowing, and the count lets the
        // next line refuse "007", whose value alone would pass as 7.
        for (const char* c = f.key().raw(); *c >= '0' && *c <= '9' && digits < 3; ++c, ++digits) id = id * 10 + (*c - '0');
        if (!valid_participant(id) || digits > 2) continue;
        od::object frame;
        if (auto error = f.value().get_object().get(frame)) return error;
        std::int64_t total = 0;
        auto error = frame["totalGold"].get_int64().get(total);
        // A player without totalGold keeps 0 for this frame; a value of the wrong type still fails
        // the timeline.
        if (error && error != simdjson::NO_SUCH_FIELD) return error;
        gold.total_gold[static_cast<std::size_t>(id)] = total;
    }
    return simdjson::SUCCESS;
}

simdjson::error_code read_frames(od::array frames, timeline_summary& out, std::vector<shop_event>& shop) {
    for (auto entry : frames) {
        od::object frame;
        if (auto error = entry.get_object().get(frame)) return error;
        // Fresh for each frame, so a participant the frame leaves out reads as 0 and not as the
        // previous frame's gold.
        gold_frame gold;
        for (auto member : frame) {
            od::field f;
            if (auto error = std::move(member).get(f)) return error;
            const od::raw_json_string key = f.key();
            if (key == "timestamp") {
                if (auto error = f.value().get_int64().get(gold.t)) return error;
            } else if (key == "participantFrames") {
                od::object players;
                if (auto error = f.value().get_object().get(players)) return error;
                if (auto error = read_gold(players, gold)) return error;
            } else if (key == "events") {
                od::array events;
                if (auto error = f.value().get_array().get(events)) return error;
                // On-demand values can be read only while the parser stands on them, so the events
                // are consumed here, before the loop asks for the frame's next member.
                for (auto e : events) {
                    od::object event;
                    if (auto error = e.get_object().get(event)) return error;
                    if (auto error = read_event(event, shop, out.kills)) return error;
                }
            }
        }
        out.frames.push_back(gold);
    }
    return simdjson::SUCCESS;
}

}  // namespace

// The timeline is most of a game's bytes, nearly all of them stats the producer never reads: the
// on-demand parser only indexes them, and converts just the members asked for.
record_problem read_timeline(simdjson::ondemand::parser& parser, const char* bytes, std::size_t size,
                             std::size_t capacity, timeline_summary& out) {
    // Clearing keeps the vectors' memory for the next game. It comes before parsing, so a timeline
    // that fails at once leaves no events of the previous one.
    for (auto& list : out.purchases) list.clear();
    out.kills.clear();
    out.frames.clear();
    std::vector<shop_event>& shop = out.shop;
    shop.clear();

    od::document doc;
    if (auto error = parser.iterate(simdjson::padded_string_view(bytes, size, capacity)).get(doc)) {
        return timeline_problem(error);
    }
    od::object top;
    if (doc.get_object().get(top)) return "not an object";
    od::object info;
    od::array frames;
    if (auto error = top["info"].get_object().get(info)) return timeline_problem(error);
    if (auto error = info["frames"].get_array().get(frames)) return timeline_problem(error);
    // The on-demand parser meets bad text only when it gets there, so this can fail after many
    // events were stored. A wrong type now lies inside a frame, hence a different name than
    // timeline_problem would give it.
    if (auto error = read_frames(frames, out, shop)) return error == simdjson::INCORRECT_TYPE ? "malformed event" : "not JSON";

    // Events are written in time order; a stable sort keeps that order between equal stamps. Most
    // timelines need none, and a sort would take a buffer from the heap each time.
    const auto by_time = [](const auto& a, const auto& b) { return a.t < b.t; };
    if (!std::is_sorted(shop.begin(), shop.end(), by_time)) std::stable_sort(shop.begin(), shop.end(), by_time);
    if (!std::is_sorted(out.kills.begin(), out.kills.end(), by_time)) {
        std::stable_sort(out.kills.begin(), out.kills.end(), by_time);
    }
    // Replays the events in time order, so an undo sees only what was bought before it. Buying
    // item 7 at 10 and at 20 and undoing it at 25 leaves the purchase at 10. An undo that finds no
    // such item changes nothing.
    for (const shop_event& e : shop) {
        auto& list = out.purchases[static_cast<std::size_t>(e.participant)];
        if (!e.undo) {
            list.push_back({e.t, e.item});
            continue;
        }
        // An undo takes back the latest remaining purchase of that item.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->item == e.item) {
                // A reverse iterator's base lies one element behind the one it shows, so the base
                // of the next one is the element itself. Erasing invalidates `it`, so the loop
                // must end here.
                list.erase(std::next(it).base());
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace rarezaru::stats
