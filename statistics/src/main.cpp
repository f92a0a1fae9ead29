// The statistics producer's command line:
//   stats build --facts FILE [--queues 420,...] [--patch 14.1] [--jobs N] [--out FILE | --partial FILE] INPUT...
//   stats merge --out FILE [--patch P] PARTIAL...
//   stats synth --facts FILE --games N --seed S --out DIR
// Built with MPI, `build` splits the games across ranks and rank 0 writes the result.

#include "atomic_file.hpp"
#include "command_line.hpp"
#include "environment.hpp"
#include "facts.hpp"
#include "producer.hpp"
#include "record_file.hpp"
#include "stats_file.hpp"
#include "synth.hpp"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef RAREZARU_STATS_MPI
#include <mpi.h>
#endif

namespace fs = std::filesystem;
using namespace rarezaru::stats;

namespace {

// One list serves all the commands; what a particular command cannot do without is checked in
// run_command.
const option_rules producer_options = {
    {"--facts", "--queues", "--patch", "--jobs", "--out", "--partial", "--games", "--seed"}, {}, {}, true};

// The command, then its options and inputs.
struct producer_line {
    std::string command;
    command_line line;
    std::optional<std::string> source_date_epoch;  // fixes generatedAt for reproducible output
    std::optional<std::string> data_home, home;    // where the app looks for the statistics file
};

// Takes everything from outside the program at once, so the later steps depend on the returned
// value alone. Options start at index 2, after the program and the command.
producer_line parse_arguments(int argc, char** argv) {
    if (argc < 2) throw std::invalid_argument("no command");
    return {argv[1], parse_command_line(argc, argv, 2, producer_options), environment_variable("SOURCE_DATE_EPOCH"),
            environment_variable("XDG_DATA_HOME"), environment_variable("HOME")};
}

// Where the app reads the statistics file on this system.
fs::path default_statistics_path(const producer_line& run) {
    // XDG_DATA_HOME wins when set; otherwise its customary default under HOME is used.
    if (run.data_home) return fs::path(*run.data_home) / "Rarezaru" / "meta.json";
    if (!run.home) throw std::runtime_error("neither XDG_DATA_HOME nor HOME is set; give --out");
    return fs::path(*run.home) / ".local" / "share" / "Rarezaru" / "meta.json";
}

build_options build_options_of(const command_line& line) {
    build_options options;
    if (auto queues = line.text("--queues")) {
        // A given list replaces the queues the options start with; it does not add to them.
        options.queues.clear();
        std::size_t start = 0;
        // For "420,440" the pieces start at 0 and 4, and the missing second comma ends the loop.
        // The <= lets "420," reach start 4, its own length, where the empty piece is refused; an
        // empty text is refused in the same way.
        while (start <= queues->size()) {
            std::size_t comma = queues->find(',', start);
            std::string one = queues->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Checked before the conversion because std::stoi would accept " 42" and read "42x" as
            // 42.
            if (one.empty() || one.find_first_not_of("0123456789") != std::string::npos) {
                throw std::invalid_argument("--queues takes queue numbers separated by commas");
            }
            options.queues.insert(std::stoi(one));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    options.patch = line.text("--patch");
    // The standard library may answer 0 when it cannot tell the number of cores.
    unsigned cores = std::thread::hardware_concurrency();
    options.jobs = static_cast<unsigned>(line.whole_number("--jobs", cores == 0 ? 1 : cores));
    if (options.jobs == 0) options.jobs = 1;
    // Progress rewrites its line with carriage returns, so it is shown only when standard error is
    // a terminal.
    options.progress = ::isatty(2) != 0;
    return options;
}

// Writes the statistics file or the partial aggregate; false (with a message) when nothing is usable.
bool write_result(const aggregate& counts, const producer_line& run, const std::string& facts_version) {
    const command_line& line = run.line;
    const auto asked = line.text("--patch");
    // A partial keeps the counts of every patch in the aggregate, so it is written even when no
    // patch is usable; the asked patch shapes only the summary here.
    if (auto partial = line.text("--partial")) {
        std::cerr << summary_text(counts, chosen_patch(counts, asked));
        write_file_atomically(*partial, partial_json(counts));
        std::cerr << "partial aggregate written to " << *partial << "\n";
        return true;
    }
    const auto patch = chosen_patch(counts, asked);
    std::cerr << summary_text(counts, patch);
    if (!patch) {
        std::cerr << "stats: no usable game in the input" << (asked ? " for patch " + *asked : std::string())
                  << "; no statistics file written\n";
        return false;
    }
    // The dot keeps patch "14.1" from matching version "14.10.1", while "14.1.1" does match. An
    // empty version, as merge passes it, turns the check off.
    if (!facts_version.empty() && facts_version.rfind(*patch + ".", 0) != 0 && facts_version != *patch) {
        std::cerr << "warning: the catalogue is of version " << facts_version << ", the sample of patch " << *patch
                  << "; items and champions the catalogue lacks are left out\n";
    }
    // The default path is worked out only without --out, so an unset HOME does not matter when a
    // path is given.
    const fs::path out = line.has("--out") ? fs::path(line.required("--out")) : default_statistics_path(run);
    // The lookup cannot fail, since chosen_patch returns only keys of this map.
    write_file_atomically(out, statistics_json(counts.patches.at(*patch), *patch, generated_at(run.source_date_epoch)));
    std::cerr << "statistics file written to " << out.string() << "\n";
    return true;
}

std::vector<fs::path> paths_of(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

void load_facts_option(const producer_line& run, facts& known) {
    auto path = run.line.text("--facts");
    if (!path) throw std::invalid_argument(run.command + " needs --facts FILE");
    load_facts(*path, known);
}

#ifdef RAREZARU_STATS_MPI
// Every rank lists the same inputs and takes every size-th game; rank 0 gathers the partials.
int build_on_ranks(const producer_line& run) {
    // The gathers and the broadcast below are collective: every rank has to reach each of them, in
    // the same order, or the others wait for it.
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    facts known;
    load_facts_option(run, known);
    aggregate counts;
    auto games = find_games(paths_of(run.line.plain), counts);
    if (rank != 0) counts = aggregate{};  // the pairing problems are counted once
    std::vector<game_files> mine;
    // With 3 ranks and 8 games, rank 1 takes games 1, 4 and 7. The shares cover each game once
    // only if all ranks hold the same list in the same order, which find_games gives by sorting on
    // the path.
    for (std::size_t i = static_cast<std::size_t>(rank); i < games.size(); i += static_cast<std::size_t>(size)) {
        mine.push_back(games[i]);
    }
    build_options options = build_options_of(run.line);
    options.progress = options.progress && rank == 0;
    merge_into(counts, read_games(known, mine, options));

    // The ranks exchange the same text that --partial writes, so rank 0 adds them up just as merge
    // does with files.
    const std::string part = partial_json(counts);
    int length = static_cast<int>(part.size());
    std::vector<int> lengths(static_cast<std::size_t>(size)), offsets(static_cast<std::size_t>(size));
    // The lengths go first because rank 0 needs them to size its buffer and place each part.
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::string all;
    if (rank == 0) {
        // Lengths 5, 3 and 4 give offsets 0, 5 and 8 and a buffer of 12 characters, with the parts
        // back to back.
        int at = 0;
        for (int r = 0; r < size; ++r) {
            offsets[static_cast<std::size_t>(r)] = at;
            at += lengths[static_cast<std::size_t>(r)];
        }
        all.resize(static_cast<std::size_t>(at));
    }
    MPI_Gatherv(part.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                MPI_COMM_WORLD);
    int status = 0;
    if (rank == 0) {
        aggregate total;
        for (int r = 0; r < size; ++r) {
            read_partial(all.data() + offsets[static_cast<std::size_t>(r)],
                         static_cast<std::size_t>(lengths[static_cast<std::size_t>(r)]), total);
        }
        status = write_result(total, run, known.version) ? 0 : 1;
    }
    // Only rank 0 knows whether a result was written; sharing the status makes all ranks return
    // the same one.
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
}
#endif

int run_command(const producer_line& run) {
    if (run.command == "build") {
        if (run.line.plain.empty()) throw std::invalid_argument("build needs at least one INPUT");
#ifdef RAREZARU_STATS_MPI
        return build_on_ranks(run);
#else
        facts known;
        load_facts_option(run, known);
        aggregate counts;
        // The pairing problems go into `counts` first, and the games read are then added to them,
        // so the summary reports both.
        auto games = find_games(paths_of(run.line.plain), counts);
        merge_into(counts, read_games(known, games, build_options_of(run.line)));
        return write_result(counts, run, known.version) ? 0 : 1;
#endif
    }
    if (run.command == "merge") {
        if (run.line.plain.empty()) throw std::invalid_argument("merge needs at least one PARTIAL");
        if (!run.line.has("--out")) throw std::invalid_argument("merge needs --out FILE");
        aggregate counts;
        // One buffer serves all the partials in turn; read_partial adds each to `counts` before
        // the next overwrites it.
        record_buffer buffer;
        for (const auto& path : run.line.plain) {
            // The literal is 64 bits wide because 1 shifted by 32 does not fit an int.
            if (read_record(path, buffer, 1ull << 32) != read_outcome::ok) throw std::runtime_error("cannot read " + path);
            try {
                read_partial(buffer.bytes.data(), buffer.size, counts);
            } catch (const std::exception& e) {
                // Puts the path in front, as the message alone would not tell which input failed.
                // The type matters as well: main answers a std::invalid_argument with the usage
                // text, which would not help with a bad file.
                throw std::runtime_error(path + ": " + e.what());
            }
        }
        // No facts file is loaded for a merge, so there is no catalogue version to compare with
        // the patch.
        return write_result(counts, run, "") ? 0 : 1;
    }
    if (run.command == "synth") {
        facts known;
        load_facts_option(run, known);
        auto out = run.line.text("--out");
        if (!out) throw std::invalid_argument("synth needs --out DIR");
        synth_options options;
        options.games = static_cast<std::size_t>(run.line.whole_number("--games", 100));
        options.seed = static_cast<std::uint64_t>(run.line.whole_number("--seed", 1));
        const auto bytes = write_synthetic_games(known, options, *out);
        std::cerr << options.games << " synthetic games (" << bytes / 1000000 << " MB) written to " << *out << "\n";
        return 0;
    }
    throw std::invalid_argument("unknown command " + run.command);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef RAREZARU_STATS_MPI
    // Comes before the arguments are parsed, since MPI gets pointers to argc and argv and may
    // change them.
    MPI_Init(&argc, &argv);
#endif
    // The 2 remains only for a wrong command line: a finished command overwrites it, and the
    // general handler sets 1. The std::invalid_argument handler must stand first because the
    // general one would catch it too.
    int status = 2;
    try {
        status = run_command(parse_arguments(argc, argv));
    } catch (const std::invalid_argument& e) {
        std::cerr << "stats: " << e.what() << "\n"
                  << "usage: stats build --facts FILE [--queues 420] [--patch 14.1] [--jobs N] "
                     "[--out FILE | --partial FILE] INPUT...\n"
                     "       stats merge --out FILE [--patch P] PARTIAL...\n"
                     "       stats synth --facts FILE --games N --seed S --out DIR\n";
    } catch (const std::exception& e) {
        std::cerr << "stats: " << e.what() << "\n";
        status = 1;
    }
#ifdef RAREZARU_STATS_MPI
    // Placed after the handlers, so it is reached when the command failed with an exception as
    // well.
    MPI_Finalize();
#endif
    return status;
}
