#include "collector.hpp"

#include "collect_state.hpp"
#include "https_get.hpp"
#include "rate_limits.hpp"

#include <simdjson.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace rarezaru::collect {
namespace {

const std::map<std::string, std::string> regions = {
    {"na1", "americas"}, {"br1", "americas"}, {"la1", "americas"}, {"la2", "americas"},
    {"euw1", "europe"},  {"eun1", "europe"},  {"tr1", "europe"},   {"ru", "europe"},
    {"kr", "asia"},      {"jp1", "asia"},     {"oc1", "sea"},      {"ph2", "sea"},
    {"sg2", "sea"},      {"th2", "sea"},      {"tw2", "sea"},      {"vn2", "sea"}};

// Names that come from the interface and end up in URLs and file names: only these characters.
bool plain_token(const std::string& text, bool allow_dash) {
    if (text.empty() || text.size() > 128) return false;
    return std::all_of(text.begin(), text.end(), [&](unsigned char c) {
        return std::isalnum(c) || c == '_' || (allow_dash && c == '-');
    });
}

// "EUW1_6646551868": a platform in capitals, an underscore, digits.
bool match_id_shape(const std::string& id) {
    const auto underscore = id.find('_');
    if (underscore == std::string::npos || underscore == 0 || underscore + 1 == id.size() || id.size() > 40) return false;
    return std::all_of(id.begin(), id.begin() + static_cast<long>(underscore),
                       [](unsigned char c) { return std::isupper(c) || std::isdigit(c); }) &&
           std::all_of(id.begin() + static_cast<long>(underscore) + 1, id.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string queue_name(int queue) {
    if (queue == 420) return "RANKED_SOLO_5x5";
    if (queue == 440) return "RANKED_FLEX_SR";
    throw std::invalid_argument("--queue takes 420 (ranked solo) or 440 (ranked flex)");
}

enum class fetch_result { ok, failed, stopped, fatal };

struct fetched {
    fetch_result result = fetch_result::failed;
    std::string body;
    std::string reason;  // why it failed
};

class collection {
public:
    collection(const collect_options& options, const std::string& key, const std::atomic<int>& stops)
        : options_(options), key_(key), stops_(stops), getter_(options.root_file), started_(clock::now()) {}

    collect_summary run();

private:
    // `within_game`: the request belongs to a game already begun, which only a second stop cuts short.
    fetched get(const std::string& host_base, const std::string& method, const std::string& path,
                bool within_game = false);
    bool wait_until(clock::time_point at, int stops_allowed);
    bool stop_asked() const { return stops_ > 0; }
    bool read_ladder();
    bool read_player(const std::string& player);
    bool fetch_game(const std::string& id);
    void fail(const std::string& id, const std::string& reason, bool lasting);
    void show_progress(bool force);
    std::size_t games_done() const { return state_.done.size(); }

    const collect_options& options_;
    const std::string& key_;
    const std::atomic<int>& stops_;
    https_getter getter_;
    rate_limiter limits_;
    collect_state state_;
    std::unique_ptr<state_journal> journal_;
    collect_summary summary_;
    clock::time_point started_;
    clock::time_point last_progress_{};
};

bool collection::wait_until(clock::time_point at, int stops_allowed) {
    for (;;) {
        if (stops_ > stops_allowed) return false;
        if (clock::now() >= at) return true;
        std::this_thread::sleep_for(std::min<clock::duration>(at - clock::now(), std::chrono::milliseconds(50)));
    }
}

fetched collection::get(const std::string& host_base, const std::string& method, const std::string& path,
                        bool within_game) {
    const int stops_allowed = within_game ? 1 : 0;
    const std::string app_scope = "app@" + host_base;
    const std::vector<std::string> scopes = {app_scope, method + "@" + host_base};
    int failures = 0, limited = 0;
    for (;;) {
        if (!wait_until(limits_.next_allowed(scopes, clock::now()), stops_allowed)) return {fetch_result::stopped, {}, {}};
        const auto sent = clock::now();
        limits_.sent(scopes, sent);
        ++summary_.requests;
        // A transfer under way is cut only by the second stop.
        http_answer answer = getter_.get(host_base + path, key_, [this] { return stops_ > 1; });
        const auto now = clock::now();
        const auto header = [&](const char* name) {
            auto it = answer.headers.find(name);
            return it == answer.headers.end() ? std::string() : it->second;
        };
        limits_.scope(scopes[0]).learn(header("x-app-rate-limit"), header("x-app-rate-limit-count"), now);
        limits_.scope(scopes[1]).learn(header("x-method-rate-limit"), header("x-method-rate-limit-count"), now);
        show_progress(false);
        if (answer.stopped) return {fetch_result::stopped, {}, {}};
        if (answer.status == 200) return {fetch_result::ok, std::move(answer.body), {}};
        if (answer.status == 429) {
            // Retry-After says how long the exceeded limit holds; without it, wait a window of the
            // shortest kind and back off further on each repeat.
            double wait = 0;
            try {
                wait = std::stod(header("retry-after"));
            } catch (const std::exception&) {
                wait = std::pow(2.0, limited);
            }
            wait = std::clamp(wait, 0.0, 3600.0);
            const auto until = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait));
            const std::string type = header("x-rate-limit-type");
            if (type != "method") limits_.scope(scopes[0]).hold_until(until);
            if (type != "application") limits_.scope(scopes[1]).hold_until(until);
            if (++limited > 10) return {fetch_result::failed, {}, "rate limited (429) again and again"};
            continue;
        }
        if (answer.status == 401 || answer.status == 403) {
            return {fetch_result::fatal, {}, "the interface refused the key (" + std::to_string(answer.status) +
                                                 "): it is wrong, expired, or not allowed this method"};
        }
        if (answer.status == 404) return {fetch_result::failed, {}, "not found (404)"};
        if (answer.status == 0 || answer.status >= 500) {
            if (++failures > options_.retries) {
                return {fetch_result::failed, {},
                        answer.status == 0 ? "no answer after retries (" + answer.transport_error + ")"
                                           : "server error after retries"};
            }
            if (!wait_until(now + options_.backoff * (1 << (failures - 1)), stops_allowed)) {
                return {fetch_result::stopped, {}, {}};
            }
            continue;
        }
        return {fetch_result::failed, {}, "answer " + std::to_string(answer.status)};
    }
}

// The ladder's players, each as "p:PUUID" or, for answers that carry only the older id, "s:ID".
std::optional<std::string> player_of(simdjson::dom::element entry) {
    std::string_view text;
    if (entry["puuid"].get_string().get(text) == simdjson::SUCCESS) {
        std::string puuid(text);
        return plain_token(puuid, true) ? std::optional("p:" + puuid) : std::nullopt;
    }
    if (entry["summonerId"].get_string().get(text) == simdjson::SUCCESS) {
        std::string id(text);
        return plain_token(id, true) ? std::optional("s:" + id) : std::nullopt;
    }
    return std::nullopt;
}

bool collection::read_ladder() {
    const std::string queue = queue_name(options_.queue);
    std::vector<std::string> players;
    std::set<std::string> seen(state_.players.begin(), state_.players.end());
    simdjson::dom::parser parser;
    // A ladder page that could not be read leaves the ladder to be read again by the next run.
    bool complete = true;
    const auto take = [&](simdjson::dom::array entries) {
        for (auto entry : entries) {
            auto player = player_of(entry);
            if (player && seen.insert(*player).second) players.push_back(*player);
        }
    };
    for (const auto& tier : options_.tiers) {
        if (tier == "challenger" || tier == "grandmaster" || tier == "master") {
            auto answer = get(options_.platform_base, tier + "leagues",
                              "/lol/league/v4/" + tier + "leagues/by-queue/" + queue);
            if (answer.result == fetch_result::stopped) return false;
            if (answer.result == fetch_result::fatal) throw std::runtime_error(answer.reason);
            simdjson::dom::array entries;
            if (answer.result != fetch_result::ok ||
                parser.parse(answer.body)["entries"].get_array().get(entries) != simdjson::SUCCESS) {
                ++summary_.failed["ladder " + tier + ": " + (answer.reason.empty() ? "bad answer" : answer.reason)];
                complete = false;
                continue;
            }
            take(entries);
            continue;
        }
        std::string upper = tier;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const char* division : {"I", "II", "III", "IV"}) {
            for (int page = 1;; ++page) {
                auto answer = get(options_.platform_base, "entries",
                                  "/lol/league/v4/entries/" + queue + "/" + upper + "/" + division +
                                      "?page=" + std::to_string(page));
                if (answer.result == fetch_result::stopped) return false;
                if (answer.result == fetch_result::fatal) throw std::runtime_error(answer.reason);
                simdjson::dom::array entries;
                if (answer.result != fetch_result::ok ||
                    parser.parse(answer.body).get_array().get(entries) != simdjson::SUCCESS) {
                    ++summary_.failed["ladder " + tier + ": " + (answer.reason.empty() ? "bad answer" : answer.reason)];
                    complete = false;
                    break;
                }
                if (entries.size() == 0) break;
                take(entries);
            }
        }
    }
    for (const auto& player : players) {
        journal_->append("player", player);
        state_.players.push_back(player);
    }
    if (complete) {
        journal_->append("ladder-complete", "");
        state_.ladder_complete = true;
    }
    return true;
}

std::string percent_encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool collection::read_player(const std::string& player) {
    simdjson::dom::parser parser;
    std::string puuid = player.substr(2);
    if (player.rfind("s:", 0) == 0) {
        auto answer = get(options_.platform_base, "summoner", "/lol/summoner/v4/summoners/" + percent_encoded(puuid));
        if (answer.result == fetch_result::stopped) return false;
        if (answer.result == fetch_result::fatal) throw std::runtime_error(answer.reason);
        std::string_view text;
        if (answer.result != fetch_result::ok ||
            parser.parse(answer.body)["puuid"].get_string().get(text) != simdjson::SUCCESS ||
            !plain_token(std::string(text), true)) {
            ++summary_.failed["player: " + (answer.reason.empty() ? "bad answer" : answer.reason)];
            journal_->append("player-done", player);
            state_.players_done.insert(player);
            return true;
        }
        puuid = std::string(text);
    }
    auto answer = get(options_.regional_base, "match-ids",
                      "/lol/match/v5/matches/by-puuid/" + percent_encoded(puuid) + "/ids?queue=" +
                          std::to_string(options_.queue) + "&startTime=" + std::to_string(options_.since) +
                          "&start=0&count=100");
    if (answer.result == fetch_result::stopped) return false;
    if (answer.result == fetch_result::fatal) throw std::runtime_error(answer.reason);
    simdjson::dom::array ids;
    if (answer.result != fetch_result::ok || parser.parse(answer.body).get_array().get(ids) != simdjson::SUCCESS) {
        ++summary_.failed["match list: " + (answer.reason.empty() ? "bad answer" : answer.reason)];
        // Without an answer the list is asked for again by the next run.
        if (answer.result != fetch_result::ok && answer.reason.find("retries") != std::string::npos) return true;
        journal_->append("player-done", player);
        state_.players_done.insert(player);
        return true;
    }
    for (auto element : ids) {
        std::string_view text;
        if (element.get_string().get(text) != simdjson::SUCCESS || !match_id_shape(std::string(text))) {
            ++summary_.failed["match list: an id of another shape"];
            continue;
        }
        std::string id(text);
        if (state_.matches_known.insert(id).second) {
            state_.matches.push_back(id);
            journal_->append("match", id);
            ++summary_.ids;
        }
    }
    journal_->append("player-done", player);
    state_.players_done.insert(player);
    ++summary_.players;
    return true;
}

// A match record names its id and lists its participants; a timeline names its id and has frames.
bool expected_shape(simdjson::dom::parser& parser, const std::string& body, const std::string& id, bool timeline) {
    simdjson::dom::element root;
    if (parser.parse(body).get(root) != simdjson::SUCCESS) return false;
    std::string_view named;
    if (root["metadata"]["matchId"].get_string().get(named) != simdjson::SUCCESS || named != id) return false;
    simdjson::dom::array list;
    if (root["info"][timeline ? "frames" : "participants"].get_array().get(list) != simdjson::SUCCESS) return false;
    return list.size() > 0;
}

std::string gzipped(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip failed");
    }
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip failed");
    return out;
}

// Written under a name no reader takes for a record, flushed, then renamed into place.
void write_record(const fs::path& target, const std::string& content) {
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, target);
}

void collection::fail(const std::string& id, const std::string& reason, bool lasting) {
    ++summary_.failed[reason];
    if (lasting) {
        journal_->append("failed", id + " " + reason);
        state_.failed.insert(id);
    }
}

bool collection::fetch_game(const std::string& id) {
    const std::string base = "/lol/match/v5/matches/" + id;
    if (stop_asked()) return false;
    auto match = get(options_.regional_base, "match", base, true);
    if (match.result == fetch_result::stopped) return false;
    if (match.result == fetch_result::fatal) throw std::runtime_error(match.reason);
    if (match.result == fetch_result::failed) {
        fail(id, "match record: " + match.reason, match.reason.find("404") != std::string::npos);
        return true;
    }
    simdjson::dom::parser parser;
    if (!expected_shape(parser, match.body, id, false)) {
        fail(id, "match record: unparsable or of another shape", true);
        return true;
    }
    auto timeline = get(options_.regional_base, "timeline", base + "/timeline", true);
    if (timeline.result == fetch_result::stopped) return false;
    if (timeline.result == fetch_result::fatal) throw std::runtime_error(timeline.reason);
    if (timeline.result == fetch_result::failed) {
        fail(id, "timeline: " + timeline.reason, timeline.reason.find("404") != std::string::npos);
        return true;
    }
    if (!expected_shape(parser, timeline.body, id, true)) {
        fail(id, "timeline: unparsable or of another shape", true);
        return true;
    }
    const std::string suffix = options_.gzip ? ".json.gz" : ".json";
    // The timeline first: a match record in place means its game is whole.
    write_record(options_.out / (id + "_timeline" + suffix), options_.gzip ? gzipped(timeline.body) : timeline.body);
    write_record(options_.out / (id + suffix), options_.gzip ? gzipped(match.body) : match.body);
    journal_->append("done", id);
    state_.done.insert(id);
    ++summary_.fetched;
    show_progress(false);
    return true;
}

void collection::show_progress(bool force) {
    if (!options_.progress) return;
    const auto now = clock::now();
    if (!force && now - last_progress_ < std::chrono::milliseconds(500)) return;
    last_progress_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double per_second = elapsed > 0 ? static_cast<double>(summary_.requests) / elapsed : 0;
    const std::size_t left = options_.games > games_done() ? options_.games - games_done() : 0;
    const double rate = limits_.scope("app@" + options_.regional_base).sustained_rate();
    std::ostringstream line;
    line << "\rplayers " << state_.players_done.size() << "/" << state_.players.size() << "  ids "
         << state_.matches.size() << "  games " << games_done() << "/" << options_.games << "  ";
    line.precision(1);
    // The first second's figure says nothing yet.
    if (elapsed >= 1) line << std::fixed << per_second << " req/s";
    if (rate > 0) {
        const long seconds = static_cast<long>(2.0 * static_cast<double>(left) / rate);
        line << "  ~" << seconds / 60 << "m" << seconds % 60 << "s left";
    }
    line << "   ";
    std::cerr << line.str() << std::flush;
}

collect_summary collection::run() {
    fs::create_directories(options_.out);
    const fs::path state_file = options_.out / "collect-state.txt";
    std::ostringstream query;
    query << options_.platform << " queue=" << options_.queue << " since=" << options_.since << " tiers=";
    for (std::size_t i = 0; i < options_.tiers.size(); ++i) query << (i ? "," : "") << options_.tiers[i];
    state_ = read_state(state_file);
    if (!state_.query.empty() && state_.query != query.str()) {
        throw std::runtime_error(options_.out.string() + " holds a collection of other settings (" + state_.query +
                                 "); use another folder");
    }
    journal_ = std::make_unique<state_journal>(state_file);
    if (state_.query.empty()) journal_->append("query", query.str());
    summary_.skipped = std::min(state_.done.size(), options_.games);

    const auto games_left = [&] { return games_done() < options_.games; };
    const auto finish = [&](bool stopped) {
        summary_.stopped = stopped;
        if (options_.progress) {
            show_progress(true);
            std::cerr << "\n";
        }
        return summary_;
    };
    try {
        // Ids found before a stop come first, then the players not yet read.
        for (std::size_t i = 0; i < state_.matches.size() && games_left(); ++i) {
            const auto& id = state_.matches[i];
            if (state_.done.count(id) || state_.failed.count(id)) continue;
            if (!fetch_game(id)) return finish(true);
        }
        if (games_left() && !state_.ladder_complete && !read_ladder()) return finish(true);
        for (std::size_t p = 0; p < state_.players.size() && games_left(); ++p) {
            const std::string player = state_.players[p];
            if (state_.players_done.count(player)) continue;
            const std::size_t first_new = state_.matches.size();
            if (!read_player(player)) return finish(true);
            for (std::size_t i = first_new; i < state_.matches.size() && games_left(); ++i) {
                if (!fetch_game(state_.matches[i])) return finish(true);
            }
        }
    } catch (const std::runtime_error& e) {
        summary_.fatal = e.what();
    }
    return finish(false);
}

}  // namespace

std::optional<std::string> region_of(const std::string& platform) {
    auto it = regions.find(platform);
    if (it == regions.end()) return std::nullopt;
    return it->second;
}

collect_summary run_collection(const collect_options& options, const std::string& key, const std::atomic<int>& stops) {
    return collection(options, key, stops).run();
}

std::string summary_text(const collect_summary& summary) {
    std::ostringstream text;
    text << "games fetched " << summary.fetched << ", skipped (already in place) " << summary.skipped
         << "; players read " << summary.players << ", new ids " << summary.ids << ", requests " << summary.requests
         << "\n";
    std::size_t failed = 0;
    for (const auto& [reason, count] : summary.failed) failed += count;
    text << "failed " << failed << "\n";
    for (const auto& [reason, count] : summary.failed) text << "  " << count << "  " << reason << "\n";
    if (summary.stopped) text << "stopped; run the same command again to continue\n";
    if (!summary.fatal.empty()) text << "stopped: " << summary.fatal << "\n";
    return text.str();
}

}  // namespace rarezaru::collect
