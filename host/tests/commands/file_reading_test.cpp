#include "commands/lockfile.hpp"
#include "commands/meta_reader.hpp"
#include "commands/text_file.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::commands {
namespace {

using std::filesystem::path;

// Flips `link` between a symbolic link to a regular file and one to a FIFO, as fast as it can,
// until stopped. Each flip is one rename, so the link exists from the start and never goes away.
class flipping_link {
public:
    flipping_link(path link, path regular, path fifo)
        : link_(std::move(link)), regular_(std::move(regular)), fifo_(std::move(fifo)) {
        std::filesystem::create_symlink(regular_, link_);
        thread_ = std::thread([this] { run(); });
    }
    ~flipping_link() {
        stop_ = true;
        thread_.join();
    }
    flipping_link(const flipping_link&) = delete;
    [[nodiscard]] long flips() const { return flips_; }
    flipping_link& operator=(const flipping_link&) = delete;

private:
    void run() {
        const path next = link_.string() + ".next";
        while (!stop_) {
            for (const path* target : {&fifo_, &regular_}) {
                ::unlink(next.c_str());
                if (::symlink(target->c_str(), next.c_str()) != 0 || ::rename(next.c_str(), link_.c_str()) != 0) return;
                ++flips_;
            }
        }
    }

    path link_, regular_, fifo_;
    std::atomic<bool> stop_{false};
    std::atomic<long> flips_{0};
    std::thread thread_;
};

// A reader that opens by path after looking at the path blocks in open() for as long as no writer
// opens the FIFO. This opens it for writing until `reads` is done, so such a reader gets free and
// the test can fail instead of hanging.
template <typename T>
void free_blocked_reader(const path& fifo, std::future<T>& reads) {
    while (reads.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
}

// Reading a candidate whose path turns into a FIFO between the look and the open must never block:
// the task that reads it could then never end, and closing the window waits for it.
TEST(FileSwappedForFifo, NeitherReaderEverBlocks) {
    const testing::temp_folder folder;
    const path lockfile_text = folder.write("lockfile.real", "LeagueClient:8120:54321:s3cret:https");
    const path meta_text = folder.write("meta.real", R"({"schema": 1})");
    const path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const bool lockfile : {true, false}) {
        SCOPED_TRACE(lockfile ? "lockfile" : "statistics file");
        const path link = folder.path() / (lockfile ? "lockfile" : "meta.json");
        const flipping_link flips(link, lockfile ? lockfile_text : meta_text, fifo);
        const std::vector<path> candidates{link};

        // Reads for as long as it takes the link to flip many times, so that some reads fall between
        // a look at the path and the open.
        auto reads = std::async(std::launch::async, [&] {
            int found = 0;
            for (int read = 0; read < 1000 || flips.flips() < 20000; ++read) {
                found += lockfile ? find_lcu_credentials(candidates).has_value() : read_meta(candidates).ok();
            }
            return found;
        });

        // Far longer than the reads take; only a blocked reader runs out of it.
        if (reads.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            free_blocked_reader(fifo, reads);
            ADD_FAILURE() << "a read blocked on the FIFO";
            continue;
        }
        EXPECT_GT(reads.get(), 0) << "the regular file was never read";
    }
}

TEST(EnvironmentText, GivesOnlyValuesThatAreValidUnicode) {
    const char* name = "REVAVUZAD_EVIDIRAD";
    {
        const testing::scoped_environment_variable set(name, "/games/caf\xC3\xA9/lockfile");
        EXPECT_EQ(environment_text(name), "/games/caf\xC3\xA9/lockfile");
    }
    {
        const testing::scoped_environment_variable set(name, "/games/caf\xE9/lockfile");
        EXPECT_EQ(environment_text(name), std::nullopt);
    }
    {
        const testing::scoped_environment_variable unset(name, std::nullopt);
        EXPECT_EQ(environment_text(name), std::nullopt);
    }
}

}  // namespace
}  // namespace rarezaru::commands
