#pragma once
// The game's public match interface, simulated on 127.0.0.1 over HTTPS with a test root: a platform
// host serving the ladder and a regional host serving id lists and records. Both announce their
// rate limits and counts in headers as the real one does, answer 429 with Retry-After to a request
// past a window, and keep a log of every request, which the tests read. Scripted faults (503, a
// cut connection, a connection closed before a byte of answer, a 429 of the shared service, a body
// cut short, a record of another game) are answered to chosen paths.

#include "test_certificates.hpp"

#include <httplib.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::stats::testing {

using commands::testing::loopback_named_chain;

using clock = std::chrono::steady_clock;

struct logged_request {
    std::string host;  // "platform" or "regional"
    std::string path;  // with the query
    std::string token; // the X-Riot-Token header
    clock::time_point at;
    int status = 0;    // what was answered (0 for a cut connection)
};

enum class fault {
    server_error,
    cut_connection,  // headers promising a body, then the connection closes
    silent_close,    // the request read, then the connection closed without a byte of answer
    service_limit,
    not_json,        // a 200 whose body stops short
    other_record,    // a 200 with a whole record of another game
    refused_key
};

struct interface_content {
    std::vector<std::string> challenger;              // puuids
    std::vector<std::string> diamond_one_by_summoner; // DIAMOND I page 1, older answers: summoner ids
    std::map<int, std::vector<std::string>> diamond_two_pages;  // DIAMOND II pages from 1: puuids
    std::map<std::string, std::string> puuid_of_summoner;
    std::map<std::string, std::vector<std::string>> ids_of_player;
    std::map<std::string, std::pair<std::string, std::string>> records;  // id -> match, timeline
};

struct limits {
    std::string app = "5:1,20:5";   // per host
    std::map<std::string, std::string> method = {{"match", "4:1"}, {"timeline", "4:1"}};
    // Requests another program with the same key made on the regional host just before the start.
    int regional_already_used = 0;
};

class simulated_interface {
public:
    simulated_interface(interface_content content, limits announced);
    ~simulated_interface();
    simulated_interface(const simulated_interface&) = delete;
    simulated_interface& operator=(const simulated_interface&) = delete;

    // The next answers to `path` (in order); `always` repeats the fault for good.
    void script(const std::string& path, std::vector<fault> faults);
    void always(const std::string& path, fault what);

    [[nodiscard]] std::string platform_url() const { return "https://127.0.0.1:" + std::to_string(platform_port_); }
    [[nodiscard]] std::string regional_url() const { return "https://127.0.0.1:" + std::to_string(regional_port_); }
    [[nodiscard]] std::vector<logged_request> log() const;
    // Requests past an announced window (answered 429 of the application or a method).
    [[nodiscard]] std::size_t windows_exceeded() const;

private:
    void answer(const std::string& host, const httplib::Request& request, httplib::Response& response);
    std::string method_of(const std::string& path) const;

    interface_content content_;
    limits limits_;
    mutable std::mutex mutex_;
    std::vector<logged_request> log_;
    std::map<std::string, std::deque<fault>> scripted_;
    std::map<std::string, fault> always_;
    std::map<std::string, std::vector<clock::time_point>> accepted_;  // per scope, for the windows
    std::size_t exceeded_ = 0;
    httplib::SSLServer platform_, regional_;
    int platform_port_ = -1, regional_port_ = -1;
    std::thread platform_thread_, regional_thread_;
};

}  // namespace rarezaru::stats::testing
