// The collector against a simulated match interface on loopback: the interface's request log shows
// the pacing within its windows, the answers to its faults, and what a stopped run asks again.
#include "facts.hpp"
#include "simulated_interface.hpp"
#include "synth.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace rarezaru::stats;
using namespace rarezaru::stats::testing;

namespace {

const std::string key = "RGAPI-0f1e2d3c-secret-key-of-the-tests";
const std::string since = "2024-05-01";
const std::string since_epoch = "1714521600";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Players P1 and P2 on the challenger ladder, P3 only by summoner id on DIAMOND I; SYN1_1 is in two
// players' lists. The records are the real pairs and synthetic games.
interface_content sample_content() {
    interface_content content;
    content.challenger = {"P1-aaaa", "P2-bbbb"};
    content.diamond_one_by_summoner = {"S3-cccc"};
    content.puuid_of_summoner = {{"S3-cccc", "P3-dddd"}};
    content.ids_of_player = {{"P1-aaaa", {"SYN1_0", "SYN1_1", "EUW1_6646551868"}},
                             {"P2-bbbb", {"SYN1_1", "SYN1_2", "NA1_3923487226"}},
                             {"P3-dddd", {"SYN1_3", "SYN1_4", "SYN1_5"}}};
    const fs::path real = fs::path(RAREZARU_STATS_FIXTURES) / "real";
    for (const std::string id : {"EUW1_6646551868", "NA1_3923487226"}) {
        content.records[id] = {read_text(real / (id + ".json")), read_text(real / (id + "_timeline.json"))};
    }
    facts known;
    load_facts(RAREZARU_STATS_FACTS, known);
    synth_options options;
    options.seed = 11;
    for (std::size_t n = 0; n < 6; ++n) {
        auto game = synthetic_game_of(known, options, n);
        content.records["SYN1_" + std::to_string(n)] = {game.match, game.timeline};
    }
    return content;
}

struct run_result {
    int status = -1;
    std::string out, err;
    bool key_in_command_line = true;
};

// Starts the collector with the key in the environment (or, given `key_file`, in a file); the
// command line is read from /proc while it runs.
class collector_process {
public:
    // `platform_option`: the option's name, or its older name.
    collector_process(const simulated_interface& api, const fs::path& dir, std::vector<std::string> extra,
                      const fs::path& key_file = {}, const std::string& platform_option = "--platform")
        : dir_(dir) {
        fs::create_directories(dir);
        std::vector<std::string> args = {RAREZARU_COLLECTOR, platform_option, "euw1", "--queue", "420", "--since", since,
                                         "--out", (dir / "records").string(),
                                         "--test-platform-url", api.platform_url(),
                                         "--test-regional-url", api.regional_url(),
                                         "--test-root", (dir / "root.pem").string(), "--test-backoff-ms", "100"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!key_file.empty()) args.insert(args.end(), {"--key-file", key_file.string()});
        std::ofstream(dir / "root.pem") << loopback_named_chain().root.certificate_pem();
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("RAREZARU_RIOT_API_KEY=", 0) != 0) environment.emplace_back(*e);
        }
        if (key_file.empty()) environment.push_back("RAREZARU_RIOT_API_KEY=" + key);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv, envp;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (auto& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Read once the collector runs (before that the child still shows this program's line).
        const auto deadline = clock::now() + std::chrono::seconds(10);
        while (clock::now() < deadline) {
            const std::string command_line = read_text("/proc/" + std::to_string(pid_) + "/cmdline");
            if (command_line.rfind(RAREZARU_COLLECTOR, 0) == 0) {
                key_seen_ = command_line.find(key) != std::string::npos;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void signal(int number) const { ::kill(pid_, number); }

    run_result wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir_ / "stdout"), read_text(dir_ / "stderr"),
                key_seen_};
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool key_seen_ = true;  // stays true (a failure) if the command line could not be read
};

fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(RAREZARU_COLLECT_WORK) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The key reached the interface in its header on every request, and nowhere else: not in a written
// file, the output, or the command line.
void expect_key_kept_secret(const simulated_interface& api, const fs::path& records, const run_result& run) {
    for (const auto& request : api.log()) EXPECT_EQ(request.token, key) << request.path;
    EXPECT_FALSE(run.key_in_command_line);
    EXPECT_EQ(run.out.find(key), std::string::npos);
    EXPECT_EQ(run.err.find(key), std::string::npos);
    for (const auto& file : fs::recursive_directory_iterator(records)) {
        EXPECT_EQ(read_text(file.path()).find(key), std::string::npos) << file.path();
    }
}

std::map<std::string, int> answered_200(const simulated_interface& api) {
    std::map<std::string, int> times;
    for (const auto& request : api.log()) {
        if (request.status == 200) ++times[request.host + request.path];
    }
    return times;
}

std::vector<clock::time_point> times_of(const simulated_interface& api, const std::string& path) {
    std::vector<clock::time_point> times;
    for (const auto& request : api.log()) {
        if (request.path == path) times.push_back(request.at);
    }
    return times;
}

// The request count the collector's summary gives.
std::size_t requests_counted(const run_result& run) {
    const auto at = run.err.find(", requests ");
    return at == std::string::npos ? 0 : std::stoul(run.err.substr(at + 11));
}

void wait_for_requests(const simulated_interface& api, const std::string& containing, std::size_t count) {
    const auto deadline = clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto log = api.log();
        const auto seen = std::count_if(log.begin(), log.end(), [&](const logged_request& r) {
            return r.path.find(containing) != std::string::npos;
        });
        if (static_cast<std::size_t>(seen) >= count || clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool leftover_part_files(const fs::path& records) {
    for (const auto& file : fs::directory_iterator(records)) {
        if (file.path().filename().string().find(".part") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// The whole ladder (leagues, paged entries, a player known only by summoner id), each game once
// though two players list it, requests spread and never past a window; the records build a
// statistics file, and the real ones the very file the app's loader test reads.
TEST(Collector, CollectsTheSampleWithinTheWindowsAndTheProducerBuildsIt) {
    simulated_interface api(sample_content(), limits{});
    const fs::path dir = fresh_dir("whole");
    collector_process process(api, dir, {"--tiers", "challenger,grandmaster,master,diamond", "--games", "8", "--gzip"});
    const run_result run = process.wait();
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(api.windows_exceeded(), 0u);
    std::map<std::string, std::vector<clock::time_point>> by_host;
    for (const auto& request : api.log()) by_host[request.host].push_back(request.at);
    for (const auto& [host, times] : by_host) {
        // 5 a second at most, and spread (one every 0.26 s) rather than five at once then a pause:
        // never four within half a second, which leaves room for one late arrival on a busy machine.
        for (std::size_t i = 3; i < times.size(); ++i) {
            EXPECT_GE(std::chrono::duration<double>(times[i] - times[i - 3]).count(), 0.5) << host << " request " << i;
        }
    }
    const auto answered = answered_200(api);
    for (const auto& [path, times] : answered) EXPECT_EQ(times, 1) << path;
    EXPECT_EQ(answered.count("regional/lol/match/v5/matches/by-puuid/P1-aaaa/ids?queue=420&startTime=" + since_epoch +
                             "&start=0&count=100"), 1u);
    EXPECT_EQ(answered.count("platform/lol/summoner/v4/summoners/S3-cccc"), 1u);

    const fs::path records = dir / "records";
    for (const std::string id : {"SYN1_0", "SYN1_1", "SYN1_2", "SYN1_3", "SYN1_4", "SYN1_5", "EUW1_6646551868",
                                 "NA1_3923487226"}) {
        EXPECT_TRUE(fs::exists(records / (id + ".json.gz"))) << id;
        EXPECT_TRUE(fs::exists(records / (id + "_timeline.json.gz"))) << id;
    }
    EXPECT_NE(run.err.find("games fetched 8"), std::string::npos) << run.err;
    expect_key_kept_secret(api, records, run);

    const fs::path real = dir / "real";
    fs::create_directories(real);
    for (const std::string name : {"EUW1_6646551868", "NA1_3923487226"}) {
        fs::copy_file(records / (name + ".json.gz"), real / (name + ".json.gz"));
        fs::copy_file(records / (name + "_timeline.json.gz"), real / (name + "_timeline.json.gz"));
    }
    const std::string build = std::string("SOURCE_DATE_EPOCH=1716163200 '") + RAREZARU_PRODUCER + "' build --facts '" +
                              RAREZARU_STATS_FACTS + "' --out '";
    ASSERT_EQ(std::system((build + (dir / "real.json").string() + "' '" + real.string() + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(read_text(dir / "real.json"), read_text(fs::path(RAREZARU_STATS_FIXTURES) / "produced" / "meta.json"));
    ASSERT_EQ(std::system((build + (dir / "all.json").string() + "' '" + records.string() + "' 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "all.json"));
}

// Requests the interface counts but this process did not make (another program with the key) are
// taken from the announced counts: the window they fill is waited for, not run into.
TEST(Collector, CountsRequestsItDidNotMake) {
    limits busy;
    busy.app = "10:1,8:3";
    busy.regional_already_used = 6;
    simulated_interface api(sample_content(), busy);
    const fs::path dir = fresh_dir("busy");
    collector_process process(api, dir, {"--tiers", "challenger", "--games", "1"});
    const run_result run = process.wait();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(api.windows_exceeded(), 0u);
    EXPECT_TRUE(fs::exists(dir / "records" / "SYN1_0_timeline.json"));
}

// A 429 of the shared service is waited out for its Retry-After; a 503, a cut connection and a body
// cut short are retried; a record that keeps failing is given up after three retries and one of
// another game is counted, neither written, and the run goes on.
TEST(Collector, WaitsOutRetriesAndGivesUp) {
    simulated_interface api(sample_content(), limits{});
    const std::string matches = "/lol/match/v5/matches/";
    api.script(matches + "SYN1_0", {fault::service_limit});
    api.script(matches + "SYN1_0/timeline", {fault::server_error});
    api.script(matches + "SYN1_1", {fault::cut_connection});
    api.always(matches + "SYN1_2", fault::server_error);
    api.always(matches + "EUW1_6646551868/timeline", fault::other_record);
    api.script(matches + "NA1_3923487226/timeline", {fault::not_json});
    const fs::path dir = fresh_dir("faults");
    collector_process process(api, dir, {"--tiers", "challenger", "--games", "5"});
    const run_result run = process.wait();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(api.windows_exceeded(), 0u);

    const auto limited = times_of(api, matches + "SYN1_0");
    ASSERT_EQ(limited.size(), 2u);
    EXPECT_GE(std::chrono::duration<double>(limited[1] - limited[0]).count(), 0.95);
    EXPECT_EQ(times_of(api, matches + "SYN1_0/timeline").size(), 2u);
    EXPECT_EQ(times_of(api, matches + "SYN1_1").size(), 2u);
    EXPECT_EQ(times_of(api, matches + "SYN1_2").size(), 4u);
    EXPECT_EQ(times_of(api, matches + "NA1_3923487226/timeline").size(), 2u);

    const fs::path records = dir / "records";
    for (const std::string id : {"SYN1_0", "SYN1_1", "NA1_3923487226"}) EXPECT_TRUE(fs::exists(records / (id + ".json"))) << id;
    for (const std::string id : {"SYN1_2", "EUW1_6646551868"}) {
        EXPECT_FALSE(fs::exists(records / (id + ".json"))) << id;
        EXPECT_FALSE(fs::exists(records / (id + "_timeline.json"))) << id;
    }
    EXPECT_NE(run.err.find("1  match record: server error after retries"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1  timeline: of another shape"), std::string::npos) << run.err;
    expect_key_kept_secret(api, records, run);
}

// A body that stops short is tried three times more; a game it still costs is not given up but
// asked for again by the next run, which writes it.
TEST(Collector, AsksAgainInALaterRunForAGameAPassingFaultCost) {
    simulated_interface api(sample_content(), limits{});
    const std::string timeline = "/lol/match/v5/matches/SYN1_0/timeline";
    api.script(timeline, {fault::not_json, fault::not_json, fault::not_json, fault::not_json});
    const fs::path dir = fresh_dir("passing");
    collector_process first(api, dir, {"--tiers", "challenger", "--games", "1"});
    const run_result failed = first.wait();
    ASSERT_EQ(failed.status, 0) << failed.err;
    EXPECT_EQ(times_of(api, timeline).size(), 4u);
    EXPECT_NE(failed.err.find("1  timeline: unparsable answer after retries"), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(dir / "records" / "SYN1_0.json"));

    collector_process second(api, dir, {"--tiers", "challenger", "--games", "2"});
    const run_result resumed = second.wait();
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(times_of(api, timeline).size(), 5u);
    EXPECT_TRUE(fs::exists(dir / "records" / "SYN1_0.json"));
    EXPECT_TRUE(fs::exists(dir / "records" / "SYN1_0_timeline.json"));
}

// A connection that closes before a byte of answer is asked again by the collector's own paced
// rule, not re-sent unseen by the HTTP library: the requests the collector counts are the
// requests the interface received.
TEST(Collector, CountsEveryRequestTheInterfaceReceives) {
    simulated_interface api(sample_content(), limits{});
    const std::string match = "/lol/match/v5/matches/SYN1_0";
    // The record follows the id list on the same kept-alive connection.
    api.script(match, {fault::silent_close});
    const fs::path dir = fresh_dir("resent");
    collector_process process(api, dir, {"--tiers", "challenger", "--games", "1"});
    const run_result run = process.wait();
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(times_of(api, match).size(), 2u);
    EXPECT_EQ(api.log().front().status, 200);
    EXPECT_EQ(requests_counted(run), api.log().size()) << run.err;
    EXPECT_TRUE(fs::exists(dir / "records" / "SYN1_0.json"));
}

// Stopped while the ladder is read, the pages read so far are kept: the next run asks only for the
// pages not yet read.
TEST(Collector, KeepsTheLadderPagesReadBeforeAStop) {
    interface_content content = sample_content();
    content.diamond_two_pages = {{1, {"P4-eeee", "P5-ffff"}}, {2, {"P6-gggg"}}};
    simulated_interface api(std::move(content), limits{});
    const fs::path dir = fresh_dir("ladder-stop");
    const std::vector<std::string> args = {"--tiers", "challenger,diamond", "--games", "1"};
    collector_process first(api, dir, args);
    wait_for_requests(api, "/lol/league/v4/", 3);
    first.signal(SIGTERM);
    const run_result stopped = first.wait();
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    const auto pages_before = api.log().size();
    EXPECT_GE(pages_before, 3u);
    EXPECT_LT(pages_before, 8u);  // challenger, DIAMOND I 1-2, II 1-3, III 1, IV 1

    collector_process second(api, dir, args, {}, "--region");
    const run_result resumed = second.wait();
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::size_t pages = 0;
    for (const auto& [path, times] : answered_200(api)) {
        if (path.find("/lol/league/v4/") == std::string::npos) continue;
        EXPECT_EQ(times, 1) << path;
        ++pages;
    }
    EXPECT_EQ(pages, 8u);
    const std::string state = read_text(dir / "records" / "collect-state.txt");
    for (const std::string player : {"p:P1-aaaa", "s:S3-cccc", "p:P4-eeee", "p:P6-gggg"}) {
        EXPECT_NE(state.find("player " + player + "\n"), std::string::npos) << player;
    }
    EXPECT_NE(state.find("ladder-complete\n"), std::string::npos);
}

// A refused key ends the run at once with a clear message that does not repeat the key.
TEST(Collector, StopsOnARefusedKey) {
    simulated_interface api(sample_content(), limits{});
    api.always("/lol/league/v4/challengerleagues/by-queue/RANKED_SOLO_5x5", fault::refused_key);
    const fs::path dir = fresh_dir("refused");
    collector_process process(api, dir, {"--tiers", "challenger,diamond", "--games", "5"});
    const run_result run = process.wait();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(api.log().size(), 1u);
    EXPECT_NE(run.err.find("refused the key (403)"), std::string::npos) << run.err;
    expect_key_kept_secret(api, dir / "records", run);
}

// A ladder that could not be read is not taken as read: the next run asks for it again.
TEST(Collector, ReadsTheLadderAgainAfterItFailed) {
    simulated_interface api(sample_content(), limits{});
    const std::string league = "/lol/league/v4/challengerleagues/by-queue/RANKED_SOLO_5x5";
    api.script(league, {fault::server_error, fault::server_error, fault::server_error, fault::server_error});
    const fs::path dir = fresh_dir("ladder");
    collector_process first(api, dir, {"--tiers", "challenger", "--games", "1"});
    const run_result failed = first.wait();
    EXPECT_EQ(failed.status, 0) << failed.err;
    EXPECT_NE(failed.err.find("ladder challenger: server error after retries"), std::string::npos) << failed.err;
    collector_process second(api, dir, {"--tiers", "challenger", "--games", "1"});
    const run_result resumed = second.wait();
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(times_of(api, league).size(), 5u);
    EXPECT_TRUE(fs::exists(dir / "records" / "SYN1_0.json"));
}

// Stopped by a signal midway and run again (the key from a file this time), every answer is asked
// for once in all, and no partial record is ever left.
TEST(Collector, ResumesAfterASignalWithoutAskingTwice) {
    simulated_interface api(sample_content(), limits{});
    const fs::path dir = fresh_dir("resume");
    const std::vector<std::string> args = {"--tiers", "challenger", "--games", "5"};
    collector_process first(api, dir, args);
    const auto deadline = clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto log = api.log();
        const auto timelines = std::count_if(log.begin(), log.end(), [](const logged_request& r) {
            return r.path.find("/timeline") != std::string::npos;
        });
        if (timelines >= 2 || clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    first.signal(SIGTERM);
    const run_result stopped = first.wait();
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    const fs::path records = dir / "records";
    EXPECT_FALSE(leftover_part_files(records));
    std::size_t after_stop = 0;
    for (const auto& file : fs::directory_iterator(records)) {
        const std::string name = file.path().filename().string();
        if (name.find("_timeline") == std::string::npos && name.rfind("SYN1_", 0) == 0) ++after_stop;
    }
    EXPECT_GE(after_stop, 1u);
    EXPECT_LT(after_stop, 4u);

    const fs::path key_file = dir / "key";
    std::ofstream(key_file) << key << "\n";
    collector_process second(api, dir, args, key_file);
    const run_result resumed = second.wait();
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_FALSE(leftover_part_files(records));
    for (const auto& [path, times] : answered_200(api)) EXPECT_EQ(times, 1) << path;
    for (const std::string id : {"SYN1_0", "SYN1_1", "SYN1_2", "EUW1_6646551868", "NA1_3923487226"}) {
        EXPECT_TRUE(fs::exists(records / (id + ".json"))) << id;
        EXPECT_TRUE(fs::exists(records / (id + "_timeline.json"))) << id;
    }
    expect_key_kept_secret(api, records, stopped);
    expect_key_kept_secret(api, records, resumed);
}
