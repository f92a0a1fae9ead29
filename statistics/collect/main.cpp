// stats-collect: fetches match records for the statistics producer from the game's public match
// interface (run through `./stats collect`).
//   stats-collect --platform euw1 --tiers challenger,grandmaster,master,diamond --queue 420
//                 --since YYYY-MM-DD --games N --out DIR [--gzip] [--key-file FILE]
// The key comes from RAREZARU_RIOT_API_KEY or --key-file, never from the command line: other users
// of the machine can read a process's command line. `--region` is the option's older name.

#include "collector.hpp"
#include "command_line.hpp"
#include "environment.hpp"
#include "interface_names.hpp"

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
using rarezaru::stats::command_line;

constexpr const char* key_variable = "RAREZARU_RIOT_API_KEY";

// The first Ctrl-C (or SIGTERM) finishes the game under way and stops; a second stops at once.
std::atomic<int> stops{0};

extern "C" void on_stop_signal(int) { stops.fetch_add(1); }

const char* usage =
    "usage: stats collect --platform PLATFORM --tiers challenger,grandmaster,master,diamond --queue 420\n"
    "                     --since YYYY-MM-DD --games N --out DIR [--gzip] [--key-file FILE]\n"
    "The key comes from the environment variable RAREZARU_RIOT_API_KEY or from --key-file FILE.\n";

command_line parse_arguments(int argc, char** argv) {
    rarezaru::stats::option_rules rules{
        {"--platform", "--tiers", "--queue", "--since", "--games", "--out", "--key-file"}, {"--gzip"}, {{"--region", "--platform"}}};
#ifdef RAREZARU_COLLECT_TEST_OPTIONS
    // Only a test build points the collector at a simulated interface with its own root.
    for (const char* name : {"--test-platform-url", "--test-regional-url", "--test-root", "--test-backoff-ms"}) {
        rules.with_value.insert(name);
    }
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key" || arg.rfind("--key=", 0) == 0) {
            // Refused without echoing the value.
            throw std::invalid_argument("the key is not taken on the command line; set " + std::string(key_variable) +
                                        " or use --key-file FILE");
        }
    }
    return rarezaru::stats::parse_command_line(argc, argv, 1, rules);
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

std::string read_key(const command_line& line) {
    if (auto file = line.text("--key-file")) {
        std::ifstream in(*file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the key file " + *file);
        std::string text;
        std::getline(in, text);
        return checked_key(text, "the key file " + *file);
    }
    const auto value = rarezaru::stats::environment_variable(key_variable);
    if (!value) throw std::invalid_argument("no key: set " + std::string(key_variable) + " or use --key-file FILE");
    return checked_key(*value, key_variable);
}

collect_options options_of(const command_line& line) {
    collect_options options;
    options.platform = line.required("--platform");
    const auto region = region_of(options.platform);
    if (!region) throw std::invalid_argument("unknown --platform " + options.platform.substr(0, 20) + " (euw1, na1, kr, ...)");
    options.platform_base = "https://" + options.platform + ".api.riotgames.com";
    options.regional_base = "https://" + *region + ".api.riotgames.com";
    const std::string tiers = line.required("--tiers");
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
    options.queue = static_cast<int>(line.whole_number("--queue", 420));
    queue_name(options.queue);  // refuses a queue it has no ladder name for
    options.since = epoch_of_date(line.required("--since"));
    if (!line.has("--games")) throw std::invalid_argument("--games is required");
    options.games = static_cast<std::size_t>(line.whole_number("--games", 0));
    options.out = line.required("--out");
    options.gzip = line.has("--gzip");
    options.progress = ::isatty(2) != 0;
#ifdef RAREZARU_COLLECT_TEST_OPTIONS
    if (auto url = line.text("--test-platform-url")) options.platform_base = *url;
    if (auto url = line.text("--test-regional-url")) options.regional_base = *url;
    options.client.root_file = line.text("--test-root");
    options.client.backoff = std::chrono::milliseconds(line.whole_number("--test-backoff-ms", 1000));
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
