/*
 * Gives the fuzz targets one reusable in-memory file and a check that aborts the process, so a
 * broken expectation surfaces as a crash.
 */
#include "fuzz_support.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rarezaru::fuzz {

memory_file::memory_file() : fd_(memfd_create("rarezaru-fuzz", MFD_CLOEXEC)) {
    require(fd_ >= 0, "memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

memory_file::~memory_file() { ::close(fd_); }

const std::filesystem::path& memory_file::hold(const std::uint8_t* data, std::size_t size) {
    // Without this cut, a 10-byte input after a 30-byte one would still carry 20 old bytes at its
    // end.
    require(::ftruncate(fd_, 0) == 0, "ftruncate failed");
    std::size_t written = 0;
    while (written < size) {
        const ssize_t result = ::pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
        require(result > 0, "pwrite failed");
        written += static_cast<std::size_t>(result);
    }
    return path_;
}

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace rarezaru::fuzz
