/*
 * Reads games on several threads and adds them up into one aggregate, then picks and describes the
 * patch to report from such a total. The threads draw game numbers from a shared atomic counter,
 * and each works on a reader of its own, with its own parsers, buffers and counts, so counting
 * needs no lock. Meanwhile the calling thread waits and prints progress. The readers' counts are
 * merged only after every thread has been joined.
 */
#include "producer.hpp"

#include "definitions.hpp"
#include "game_record.hpp"
#include "record_file.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

namespace rarezaru::stats {

namespace {

// Atomic because the workers add to them while the waiting thread reads them. The two are read one
// after the other, so a progress line may mix slightly different moments.
struct progress_counters {
    std::atomic<std::size_t> games{0};
    std::atomic<std::uint64_t> bytes{0};
};

// One thread's reader: its own parser, buffers and aggregate.
class game_reader {
public:
    game_reader(const facts& known, const build_options& options) : known_(known), options_(options) {}

    // The tests on the match come first, so the much larger timeline is loaded only for a game
    // that passed them. When load fails it has already recorded the skip, so a plain return is
    // enough.
    void read(const game_files& files) {
        if (!load(files.match)) return;
        if (auto problem = read_match(parser_, buffer_.bytes.data(), buffer_.size, match_)) {
            add_skip(counts_, "match: " + *problem, files.match.string());
            return;
        }
        if (options_.queues.count(match_.queue) == 0) {
            add_skip(counts_, "other queue", files.match.string());
            return;
        }
        if (options_.patch && *options_.patch != match_.patch) {
            add_skip(counts_, "other patch", files.match.string());
            return;
        }
        if (is_remake(match_)) {
            add_skip(counts_, "remake", files.match.string());
            return;
        }
        // Overwrites the buffer the match was read from. That is possible because match_ holds
        // copies of its strings and nothing that points into the buffer.
        if (!load(files.timeline)) return;
        if (auto problem = read_timeline(timeline_parser_, buffer_.bytes.data(), buffer_.size, buffer_.bytes.size(), timeline_)) {
            add_skip(counts_, "timeline: " + *problem, files.timeline.string());
            return;
        }
        unknown_.clear();
        // Indexing by patch creates the patch's sample when its first game arrives.
        add_game(known_, match_, timeline_, counts_.patches[match_.patch], unknown_);
        for (const std::string& name : unknown_) add_skip(counts_, "participant whose champion the catalogue lacks", name);
    }

    aggregate& counts() { return counts_; }

private:
    bool load(const std::filesystem::path& path) {
        read_outcome outcome = read_record(path, buffer_);
        if (outcome != read_outcome::ok) {
            add_skip(counts_, outcome_text(outcome), path.string());
            return false;
        }
        // Counted as soon as the file is read, so records skipped later for their queue or patch
        // are included.
        counts_.files_read += 1;
        counts_.bytes_read += static_cast<std::int64_t>(buffer_.file_bytes);
        return true;
    }

    // Held by reference, so both must outlive the reader; read_games joins its threads before it
    // returns.
    const facts& known_;
    const build_options& options_;
    simdjson::dom::parser parser_;
    simdjson::ondemand::parser timeline_parser_;
    record_buffer buffer_;
    match_summary match_;
    timeline_summary timeline_;
    std::vector<std::string> unknown_;
    aggregate counts_;
};

void report_progress(const progress_counters& done, std::size_t total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t games = done.games.load();
    const double rate = seconds > 0 ? static_cast<double>(games) / seconds : 0;
    const double mb = static_cast<double>(done.bytes.load()) / 1e6 / (seconds > 0 ? seconds : 1);
    // Uses the average since the start: 200 of 1000 games in 10 s is 20 games/s, so the other 800
    // need 40 s. With no game done yet it shows 0.
    const double left = rate > 0 ? static_cast<double>(total - games) / rate : 0;
    // The carriage return rewrites the same line, and the trailing blanks cover what a longer one
    // left behind.
    std::fprintf(stderr, "\r%zu/%zu games, %.0f games/s, %.1f MB/s, %.0f s left   ", games, total, rate, mb, left);
}

}  // namespace

aggregate read_games(const facts& known, const std::vector<game_files>& games, const build_options& options) {
    // No more threads than games: 8 jobs for 3 games become 3. At least one remains even without
    // games, so readers.front() below exists.
    const unsigned jobs = std::max(1u, std::min<unsigned>(options.jobs, static_cast<unsigned>(std::max<std::size_t>(games.size(), 1))));
    std::atomic<std::size_t> next{0};
    progress_counters done;
    std::vector<std::unique_ptr<game_reader>> readers;
    for (unsigned i = 0; i < jobs; ++i) readers.push_back(std::make_unique<game_reader>(known, options));

    std::mutex finished_lock;
    std::condition_variable finished_signal;
    unsigned running = jobs;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < jobs; ++i) {
        threads.emplace_back([&, reader = readers[i].get()] {
            // The atomic increment hands each index to exactly one thread; a thread stops at its
            // first index past the end.
            for (std::size_t at = next++; at < games.size(); at = next++) {
                const std::int64_t before = reader->counts().bytes_read;
                reader->read(games[at]);
                done.games += 1;
                done.bytes += static_cast<std::uint64_t>(reader->counts().bytes_read - before);
            }
            // `running` changes under the lock, so the waiting thread cannot miss the last signal
            // between its test and its wait.
            std::lock_guard lock(finished_lock);
            running -= 1;
            finished_signal.notify_all();
        });
    }
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock lock(finished_lock);
        while (running > 0) {
            // The timeout lets progress appear about twice a second while no thread finishes;
            // waking early merely prints the line again.
            finished_signal.wait_for(lock, std::chrono::milliseconds(500));
            if (options.progress) report_progress(done, games.size(), start);
        }
    }
    for (auto& t : threads) t.join();
    if (options.progress) std::fputc('\n', stderr);

    // The first reader's counts are taken as they are rather than added into nothing.
    aggregate total = std::move(readers.front()->counts());
    for (std::size_t i = 1; i < readers.size(); ++i) merge_into(total, readers[i]->counts());
    return total;
}

// Picks the newest patch that has games, or with `asked` only that one. Nothing comes back when no
// sample fits, which write_result reports as no usable game.
std::optional<std::string> chosen_patch(const aggregate& counts, const std::optional<std::string>& asked) {
    std::optional<std::string> newest;
    for (const auto& [patch, sample] : counts.patches) {
        if (sample.games == 0) continue;
        if (asked && patch != *asked) continue;
        if (!newest || patch_older(*newest, patch)) newest = patch;
    }
    return newest;
}

std::string summary_text(const aggregate& counts, const std::optional<std::string>& patch) {
    std::ostringstream out;
    std::int64_t used = 0;
    std::int64_t other_patches = 0;
    for (const auto& [p, sample] : counts.patches) {
        // Without a chosen patch no sample matches, so the used count stays 0.
        if (patch && p == *patch) {
            used = sample.games;
        } else {
            other_patches += sample.games;
        }
    }
    out << "games used: " << used;
    if (patch) out << " (patch " << *patch << ")";
    out << "\nfiles read: " << counts.files_read << " (" << counts.bytes_read / 1000000 << " MB)\n";
    if (other_patches > 0) out << "skipped: " << other_patches << " game(s) of older patches\n";
    for (const auto& [reason, r] : counts.skipped) {
        out << "skipped: " << r.count << " x " << reason;
        if (!r.examples.empty()) {
            out << " (";
            for (std::size_t i = 0; i < r.examples.size(); ++i) out << (i ? ", " : "") << r.examples[i];
            // The dots show that more were skipped than there are examples: a count of 5 with 3
            // examples lists three and then ", ...".
            if (static_cast<std::size_t>(r.count) > r.examples.size()) out << ", ...";
            out << ")";
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace rarezaru::stats
