#pragma once
// The two files the producer writes: the statistics file the app reads, and the partial aggregate
// a shard hands to `merge`. Both are written with their keys in a fixed, sorted order, so equal
// counts give equal bytes.

#include "aggregate.hpp"

#include <optional>
#include <string>

namespace rarezaru::stats {

// The statistics file (schema 1) of one patch's sample. `generated_at` is ISO 8601 UTC text.
std::string statistics_json(const patch_sample& sample, const std::string& patch, const std::string& generated_at);

std::string partial_json(const aggregate& counts);
// Throws std::runtime_error when the text is not a partial aggregate.
void read_partial(const char* bytes, std::size_t size, aggregate& into);

// Now in UTC as ISO 8601 text, or the moment `source_date_epoch` gives (seconds, the environment's
// SOURCE_DATE_EPOCH) for reproducible output.
std::string generated_at(const std::optional<std::string>& source_date_epoch);

}  // namespace rarezaru::stats
