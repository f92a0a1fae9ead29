#pragma once
// Writes a whole file so that no reader ever sees part of it: the content goes to a hidden name
// beside the target (`.{name}.{pid}.part`, which no reader of records or statistics takes), is
// flushed, and is then renamed over the target in one step.

#include <filesystem>
#include <string_view>

namespace rarezaru::stats {

// Creates the target's folder when missing. Throws std::runtime_error (the temporary removed)
// when the content cannot be written.
void write_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace rarezaru::stats
