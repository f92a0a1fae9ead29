#pragma once
// The two files the producer writes: the statistics file the app reads, and the partial aggregate
// a shard hands to `merge`. Both are written with their keys in a fixed, sorted order, so equal
// counts give equal bytes.

#include "aggregate.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace rarezaru::stats {

// The statistics file (schema 1) of one patch's sample. `generated_at` is ISO 8601 UTC text.
std::string statistics_json(const patch_sample& sample, const std::string& patch, const std::string& generated_at);

std::string partial_json(const aggregate& counts);
// Throws std::runtime_error when the text is not a partial aggregate.
void read_partial(const char* bytes, std::size_t size, aggregate& into);

// Writes beside the target and renames into place, so a reader never sees half a file.
void write_file_atomically(const std::filesystem::path& target, const std::string& content);

// Now in UTC, or the time given by SOURCE_DATE_EPOCH (seconds) for reproducible output.
std::string generated_at_now();

}  // namespace rarezaru::stats
