#pragma once
// Reads one record file, plain or gzip-compressed, into a buffer that the JSON parser can use
// in place. Files above the size cap are refused before a byte is read: a real record is a few MB.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rarezaru::stats {

inline constexpr std::uint64_t record_size_cap = 64ull * 1024 * 1024;

enum class read_outcome { ok, unreadable, too_large, bad_gzip };

// The content of the last file read, followed by at least the parser's padding: a private read-only
// mapping of a plain file when its last page has room for the padding (no copy out of the page
// cache), else a copy in `bytes`.
struct record_buffer {
    std::vector<char> bytes;
    const char* data = nullptr;
    std::size_t size = 0;          // content length
    std::size_t capacity = 0;      // readable bytes from `data`, padding included
    std::uint64_t file_bytes = 0;  // bytes read from disk (compressed size for .gz)

    record_buffer() = default;
    record_buffer(const record_buffer&) = delete;
    record_buffer& operator=(const record_buffer&) = delete;
    ~record_buffer();
    void unmap();

    void* mapped = nullptr;
    std::size_t mapped_length = 0;
};

// Reuses `into` so that a thread reading many files allocates only when a file is larger than
// any before it. Decompressed content is held to the same cap.
read_outcome read_record(const std::filesystem::path& path, record_buffer& into,
                         std::uint64_t cap = record_size_cap);

std::string outcome_text(read_outcome outcome);

}  // namespace rarezaru::stats
