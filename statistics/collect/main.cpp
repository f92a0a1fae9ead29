// stats-collect: fetches match records for the statistics producer from the game's public match
// interface (run through `./stats collect`).
//   stats-collect --region euw1 --tiers challenger,grandmaster,master,diamond --queue 420
//                 --since YYYY-MM-DD --games N --out DIR [--gzip] [--key-file FILE]
// The key comes from RAREZARU_RIOT_API_KEY or --key-file, never from the command line: other users
// of the machine can read a process's command line.

#include "collector.hpp"

#include <unistd.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using namespace rarezaru::collect;

constexpr const char* key_variable = "RAREZARU_RIOT_API_KEY";

// The first Ctrl-C (or SIGTERM) finishes the game under way and stops; a second stops at once.
std::atomic<int> stops{0};

extern "C" void on_stop_signal(int) { stops.fetch_add(1); }

const char* usage =
    "usage: stats collect --region PLATFORM --tiers challenger,grandmaster,master,diamond --queue 420\n"
    "                     --since YYYY-MM-DD --games N --out DIR [--gzip] [--key-file FILE]\n"
    "The key comes from the environment variable RAREZARU_RIOT_API_KEY or from --key-file FILE.\n";

std::map<std::string, std::string> parse_arguments(int argc, char** argv) {
    std::set<std::string> with_value = {"--region", "--tiers", "--queue", "--since", "--games", "--out", "--key-file"};
#ifdef RAREZARU_COLLECT_TEST_OPTIONS
    // Only a test build points the collector at a simulated interface with its own root.
    for (const char* name : {"--test-platform-url", "--test-regional-url", "--test-root", "--test-backoff-ms"}) {
        with_value.insert(name);
    }
#endif
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key" || arg.rfind("--key=", 0) == 0) {
            // Refused without echoing the value.
            throw std::invalid_argument("the key is not taken on the command line; set " + std::string(key_variable) +
                                        " or use --key-file FILE");
        }
        if (arg == "--gzip") {
            options[arg] = "";
        } else if (with_value.count(arg)) {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            options[arg] = argv[++i];
        } else {
            throw std::invalid_argument("unknown argument " + arg.substr(0, 40));
        }
    }
    return options;
}

std::string required(const std::map<std::string, std::string>& options, const std::string& name) {
    auto it = options.find(name);
    if (it == options.end()) throw std::invalid_argument(name + " is required");
    return it->second;
}

long whole_number(const std::string& text, const std::string& name) {
    std::size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || value < 0) throw std::invalid_argument(name + " needs a whole number");
    return value;
}

std::int64_t epoch_of_date(const std::string& text) {
    std::tm day{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%d", &day);
    if (end == nullptr || *end != '\0') throw std::invalid_argument("--since takes a date as YYYY-MM-DD");
    return static_cast<std::int64_t>(::timegm(&day));
}

// A key is one line of printable characters without spaces; anything else would break the header.
std::string checked_key(std::string key, const std::string& source) {
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.erase(key.begin());
    if (key.empty()) throw std::invalid_argument(source + " holds no key");
    for (unsigned char c : key) {
        if (c <= 0x20 || c >= 0x7f) throw std::invalid_argument(source + " holds characters a key cannot have");
    }
    if (key.size() > 256) throw std::invalid_argument(source + " holds text too long for a key");
    return key;
}

std::string read_key(const std::map<std::string, std::string>& options) {
    if (auto it = options.find("--key-file"); it != options.end()) {
        std::ifstream in(it->second, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the key file " + it->second);
        std::string text;
        std::getline(in, text);
        return checked_key(text, "the key file " + it->second);
    }
    const char* value = std::getenv(key_variable);
    if (value == nullptr || *value == '\0') {
        throw std::invalid_argument("no key: set " + std::string(key_variable) + " or use --key-file FILE");
    }
    return checked_key(value, key_variable);
}

collect_options options_of(const std::map<std::string, std::string>& line) {
    collect_options options;
    options.platform = required(line, "--region");
    const auto region = region_of(options.platform);
    if (!region) throw std::invalid_argument("unknown --region " + options.platform.substr(0, 20) + " (euw1, na1, kr, ...)");
    options.platform_base = "https://" + options.platform + ".api.riotgames.com";
    options.regional_base = "https://" + *region + ".api.riotgames.com";
    const std::string tiers = required(line, "--tiers");
    const std::set<std::string> known = {"challenger", "grandmaster", "master", "diamond", "emerald",
                                         "platinum",   "gold",        "silver", "bronze",  "iron"};
    std::size_t start = 0;
    for (;;) {
        const auto comma = tiers.find(',', start);
        const std::string tier = tiers.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!known.count(tier)) throw std::invalid_argument("--tiers takes tiers such as challenger,grandmaster,master,diamond");
        options.tiers.push_back(tier);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    options.queue = static_cast<int>(whole_number(line.count("--queue") ? line.at("--queue") : "420", "--queue"));
    options.since = epoch_of_date(required(line, "--since"));
    options.games = static_cast<std::size_t>(whole_number(required(line, "--games"), "--games"));
    options.out = required(line, "--out");
    options.gzip = line.count("--gzip") != 0;
    options.progress = ::isatty(2) != 0;
#ifdef RAREZARU_COLLECT_TEST_OPTIONS
    if (line.count("--test-platform-url")) options.platform_base = line.at("--test-platform-url");
    if (line.count("--test-regional-url")) options.regional_base = line.at("--test-regional-url");
    if (line.count("--test-root")) options.root_file = line.at("--test-root");
    if (line.count("--test-backoff-ms")) {
        options.backoff = std::chrono::milliseconds(whole_number(line.at("--test-backoff-ms"), "--test-backoff-ms"));
    }
#endif
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const auto line = parse_arguments(argc, argv);
        const auto options = options_of(line);
        const std::string key = read_key(line);
        struct sigaction action {};
        action.sa_handler = on_stop_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        const auto summary = run_collection(options, key, stops);
        std::cerr << summary_text(summary);
        if (!summary.fatal.empty()) return 1;
        return summary.stopped ? 130 : 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "stats collect: " << e.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "stats collect: " << e.what() << "\n";
        return 1;
    }
}
