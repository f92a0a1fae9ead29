/*
 * Runs two HTTPS servers inside the test process, one per host role, each listening on its own
 * thread and passing each GET to the same answer method. That method holds one mutex from start to
 * end, so requests to both hosts are handled one at a time against shared windows, faults, content
 * and log. A request first passes the rate windows, then may meet a planned fault, and only then
 * is looked up in the content. Faults are found by the target with its query, content by the path
 * alone.
 */
#include "simulated_interface.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace rarezaru::stats::testing {
namespace {

// One limit: at most this many accepted requests in a span of this many seconds.
struct window {
    int requests;
    double seconds;
};

// Reads the header notation of limits: "5:1,20:5" becomes {5, 1.0} and {20, 5.0}. Empty text gives
// no window, hence no limit; text that is not a number makes std::stoi or std::stod throw.
std::vector<window> windows_of(const std::string& text) {
    std::vector<window> out;
    std::stringstream in(text);
    std::string one;
    while (std::getline(in, one, ',')) {
        const auto colon = one.find(':');
        out.push_back({std::stoi(one.substr(0, colon)), std::stod(one.substr(colon + 1))});
    }
    return out;
}

// With a field, each item becomes an object, so "a" under "puuid" gives
// [{"puuid":"a","leaguePoints":1}]; with an empty field the list holds plain strings. Nothing is
// escaped, so items must not contain quotes or backslashes.
std::string json_list(const std::vector<std::string>& items, const std::string& field) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        out += field.empty() ? "\"" + items[i] + "\"" : "{\"" + field + "\":\"" + items[i] + "\",\"leaguePoints\":1}";
    }
    return out + "]";
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Closes the server's end of the connection a request came on, before any answer is written: the
// client sees the connection end without a byte, as when a kept-alive connection dies just as a
// request goes out. The handler is given no socket, so it is found by its two ports.
void close_connection_of(const httplib::Request& request) {
    // Linux lists the process's open descriptors here, with their numbers as file names.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{}, peer{};
        socklen_t local_size = sizeof local, peer_size = sizeof peer;
        // Descriptors that are not sockets fail getsockname, and a listening socket has no peer,
        // so both are passed over.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 || local.sin_family != AF_INET ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) {
            continue;
        }
        // Both ports are needed: connections to one server share its local port. A client's end in
        // this same process has the two ports swapped and does not match. The socket is shut down
        // but not closed, because the descriptor still belongs to the server library.
        if (ntohs(local.sin_port) == request.local_port && ntohs(peer.sin_port) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
    throw std::runtime_error("the connection of the request was not found");
}

}  // namespace

// Throws if a TLS context is not valid or a port cannot be bound. Both checks come before the
// threads start, since destroying a running std::thread ends the process.
simulated_interface::simulated_interface(interface_content content, limits announced)
    : content_(std::move(content)),
      limits_(std::move(announced)),
      platform_(loopback_named_chain().server.certificate.get(), loopback_named_chain().server.key.get()),
      regional_(loopback_named_chain().server.certificate.get(), loopback_named_chain().server.key.get()) {
    if (!platform_.is_valid() || !regional_.is_valid()) throw std::runtime_error("test server TLS context not valid");
    // An answer written to a connection the fault closed must fail, not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // Earlier use is entered as requests accepted right now, under the same scope name that answer
    // builds. With a window of "5:1" and 3 already used, 2 requests are left in the first second.
    accepted_["app@regional"].assign(static_cast<std::size_t>(limits_.regional_already_used), clock::now());
    platform_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { answer("platform", q, r); });
    regional_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { answer("regional", q, r); });
    // Idle connections are dropped after a second, which keeps the joins in the destructor short.
    platform_.set_keep_alive_timeout(1);
    regional_.set_keep_alive_timeout(1);
    // The system picks free ports, and they are known before the constructor returns, so the URLs
    // can be used at once.
    platform_port_ = platform_.bind_to_any_port("127.0.0.1");
    regional_port_ = regional_.bind_to_any_port("127.0.0.1");
    if (platform_port_ <= 0 || regional_port_ <= 0) throw std::runtime_error("test servers cannot listen");
    platform_thread_ = std::thread([this] { platform_.listen_after_bind(); });
    regional_thread_ = std::thread([this] { regional_.listen_after_bind(); });
}

// The handlers use the members through this, so both threads must have ended before any member is
// destroyed.
simulated_interface::~simulated_interface() {
    platform_.stop();
    regional_.stop();
    platform_thread_.join();
    regional_thread_.join();
}

// Repeated calls add to the end of the queue. The path must be written as the request sends it,
// query included.
void simulated_interface::script(const std::string& path, std::vector<fault> faults) {
    std::lock_guard lock(mutex_);
    for (auto f : faults) scripted_[path].push_back(f);
}

// A later call replaces the earlier fault for that path.
void simulated_interface::always(const std::string& path, fault what) {
    std::lock_guard lock(mutex_);
    always_[path] = what;
}

// Returns a copy taken under the lock, so a test can read it while the servers still run.
std::vector<logged_request> simulated_interface::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::size_t simulated_interface::windows_exceeded() const {
    std::lock_guard lock(mutex_);
    return exceeded_;
}

// The longer prefixes are tested first, since id lists also begin like records and entries like
// the other ladders. A path that fits none of them counts as "summoner".
std::string simulated_interface::method_of(const std::string& path) const {
    if (starts_with(path, "/lol/match/v5/matches/by-puuid/")) return "ids";
    if (starts_with(path, "/lol/match/v5/matches/")) return path.find("/timeline") != std::string::npos ? "timeline" : "match";
    if (starts_with(path, "/lol/league/v4/entries/")) return "entries";
    if (starts_with(path, "/lol/league/v4/")) return "league";
    return "summoner";
}

void simulated_interface::answer(const std::string& host, const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    const auto now = clock::now();
    const std::string target = request.target;
    const std::string path = request.path;
    logged_request entry{host, target, request.get_header_value("X-Riot-Token"), now, 0};
    const std::string method = method_of(path);
    // A method without a limit of its own gets 10 requests a second.
    const std::string method_limit = limits_.method.count(method) ? limits_.method.at(method) : "10:1";

    // The windows, as the interface counts them: requests accepted in the last `seconds`.
    const auto count_in = [&](const std::string& scope, double seconds) {
        // The window slides: a request exactly `seconds` old no longer counts.
        const auto& times = accepted_[scope];
        return static_cast<int>(std::count_if(times.begin(), times.end(), [&](auto at) {
            return std::chrono::duration<double>(now - at).count() < seconds;
        }));
    };
    // With 3 requests accepted in the last second and 7 in the last five, "5:1,20:5" gives
    // "3:1,7:5".
    const auto counts_text = [&](const std::string& scope, const std::string& limit) {
        std::string text;
        for (const auto& w : windows_of(limit)) {
            if (!text.empty()) text += ',';
            text += std::to_string(count_in(scope, w.seconds));
            text += ':';
            text += std::to_string(static_cast<int>(w.seconds));
        }
        return text;
    };
    const std::string app_scope = "app@" + host, method_scope = method + "@" + host;
    std::string exceeded_type;
    // The current request is not recorded yet, so >= refuses the sixth request of a "5:1" window.
    // When both kinds of window are full, the method is the one named.
    for (const auto& w : windows_of(limits_.app)) {
        if (count_in(app_scope, w.seconds) >= w.requests) exceeded_type = "application";
    }
    for (const auto& w : windows_of(method_limit)) {
        if (count_in(method_scope, w.seconds) >= w.requests) exceeded_type = "method";
    }
    // Refused requests are not recorded and so use up no window. Requests that later meet a fault
    // are recorded. This comes before the count headers, which therefore include the current
    // request.
    if (exceeded_type.empty()) {
        accepted_[app_scope].push_back(now);
        accepted_[method_scope].push_back(now);
    }
    response.set_header("X-App-Rate-Limit", limits_.app);
    response.set_header("X-App-Rate-Limit-Count", counts_text(app_scope, limits_.app));
    response.set_header("X-Method-Rate-Limit", method_limit);
    response.set_header("X-Method-Rate-Limit-Count", counts_text(method_scope, method_limit));
    // Each path through this method calls this once, so each request leaves one log entry.
    const auto finish = [&](int status) {
        entry.status = status;
        response.status = status;
        log_.push_back(entry);
    };
    // Returning before the faults are looked at leaves a scripted fault queued for the next
    // accepted request.
    if (!exceeded_type.empty()) {
        ++exceeded_;
        response.set_header("Retry-After", "1");
        response.set_header("X-Rate-Limit-Type", exceeded_type);
        return finish(429);
    }

    // A lasting fault wins over the queue, which then keeps its entries.
    std::optional<fault> planned;
    if (auto it = always_.find(target); it != always_.end()) planned = it->second;
    if (auto it = scripted_.find(target); !planned && it != scripted_.end() && !it->second.empty()) {
        planned = it->second.front();
        it->second.pop_front();
    }
    if (planned == fault::server_error) return finish(503);
    if (planned == fault::refused_key) return finish(403);
    if (planned == fault::service_limit) {
        response.set_header("Retry-After", "1");
        response.set_header("X-Rate-Limit-Type", "service");
        return finish(429);
    }
    if (planned == fault::cut_connection) {
        // Headers promising a body, then the connection closes.
        response.set_content_provider(1000, "application/json",
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        // The client must see a 200 with its headers, while the log shows 0 for an answer that
        // never completed. The last entry is this request's, as the lock is still held.
        finish(200);
        log_.back().status = 0;
        return;
    }
    if (planned == fault::silent_close) {
        close_connection_of(request);
        finish(503);  // written to nobody
        log_.back().status = 0;
        return;
    }
    // Holds both participants and frames, so it has the outline of a match and of a timeline; the
    // id is what gives it away.
    if (planned == fault::other_record) {
        response.set_content("{\"metadata\":{\"matchId\":\"EUW1_1\"},\"info\":{\"participants\":[{}],\"frames\":[{}]}}",
                             "application/json");
        return finish(200);
    }
    if (planned == fault::not_json) {
        response.set_content("{\"metadata\": {\"matchId\": ", "application/json");
        return finish(200);
    }

    const auto json = [&](const std::string& body) {
        response.set_content(body, "application/json");
        finish(200);
    };
    if (path == "/lol/league/v4/challengerleagues/by-queue/RANKED_SOLO_5x5") {
        return json("{\"tier\":\"CHALLENGER\",\"entries\":" + json_list(content_.challenger, "puuid") + "}");
    }
    // Entries share this prefix, so the method is checked to leave them to the branches below.
    if (starts_with(path, "/lol/league/v4/") && method == "league") return json("{\"entries\":[]}");
    if (path == "/lol/league/v4/entries/RANKED_SOLO_5x5/DIAMOND/I" && request.get_param_value("page") == "1") {
        return json(json_list(content_.diamond_one_by_summoner, "summonerId"));
    }
    // Pages that are not in the content fall through to the empty list below, which marks the end
    // of the ladder.
    const std::string diamond_two = "/lol/league/v4/entries/RANKED_SOLO_5x5/DIAMOND/II";
    if (path == diamond_two && content_.diamond_two_pages.count(std::atoi(request.get_param_value("page").c_str()))) {
        return json(json_list(content_.diamond_two_pages.at(std::atoi(request.get_param_value("page").c_str())), "puuid"));
    }
    if (method == "entries") return json("[]");
    if (method == "summoner") {
        const std::string id = path.substr(path.rfind('/') + 1);
        if (auto it = content_.puuid_of_summoner.find(id); it != content_.puuid_of_summoner.end()) {
            return json("{\"id\":\"" + id + "\",\"puuid\":\"" + it->second + "\"}");
        }
        return finish(404);
    }
    if (method == "ids") {
        const std::string prefix = "/lol/match/v5/matches/by-puuid/";
        // Takes the part up to the next slash: ".../by-puuid/abc/ids" gives "abc".
        const std::string puuid = path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
        if (auto it = content_.ids_of_player.find(puuid); it != content_.ids_of_player.end()) {
            return json(json_list(it->second, ""));
        }
        return json("[]");
    }
    const std::string prefix = "/lol/match/v5/matches/";
    // A match path has no further slash; find then gives npos, and the oversized length takes the
    // rest of the path. A timeline path stops before "/timeline".
    const std::string id = path.substr(prefix.size(), path.find('/', prefix.size()) - prefix.size());
    if (auto it = content_.records.find(id); it != content_.records.end()) {
        return json(method == "timeline" ? it->second.second : it->second.first);
    }
    finish(404);
}

}  // namespace rarezaru::stats::testing
