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

struct record_buffer {
    std::vector<char> bytes;  // the content followed by the parser's padding
    std::size_t size = 0;     // content length
    std::uint64_t file_bytes = 0;  // bytes read from disk (compressed size for .gz)
};

// Reuses `into` so that a thread reading many files allocates only when a file is larger than
// any before it. Decompressed content is held to the same cap.
read_outcome read_record(const std::filesystem::path& path, record_buffer& into,
                         std::uint64_t cap = record_size_cap);

std::string outcome_text(read_outcome outcome);

}  // namespace rarezaru::stats
