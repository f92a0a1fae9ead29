#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace rarezaru::fuzz {

// A file that lives in memory only, so a fuzz input goes through the real file readers (open by
// path, fstat, bounded read) without touching the disk.
class memory_file {
public:
    memory_file();
    ~memory_file();
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;

    // Replaces the content; returns the path that opens it.
    const std::filesystem::path& hold(const std::uint8_t* data, std::size_t size);

private:
    int fd_;
    std::filesystem::path path_;
};

// Stops the run as a crash when an invariant does not hold, with the reason on standard error.
void require(bool holds, const char* what);

}  // namespace rarezaru::fuzz
