#pragma once

#include "commands/command_result.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace rarezaru::commands {

// Far above a statistics file with every champion, item, bucket and slot (a few MB), and small
// enough that reading, parsing and writing it out again for the page takes well under a second.
// A larger file is refused unread, like an unreadable one.
inline constexpr std::size_t statistics_file_size_limit = 16 * 1024 * 1024;

// The folders that the statistics file's search list is built from; either may be unknown.
struct meta_locations {
    std::optional<std::filesystem::path> local_app_data;
    std::optional<std::filesystem::path> executable;
    bool working_folder = false;  // also "data" and "../data" under the working folder
};

// The places to look for meta.json, in order: the application's local data folder, "data" and
// "../data" under the working folder (when asked for), and "data" beside the executable, or for an
// executable in a "bin" folder the matching "share/rarezaru" folder. Entries whose folder is
// unknown are left out.
std::vector<std::filesystem::path> meta_search_list(const meta_locations& locations);

// The first file of the list that reads as UTF-8, is within the size limit and is exactly one JSON
// value, unchanged and unchecked; "no-meta" when none is.
command_result read_meta(std::span<const std::filesystem::path> search_list);

}  // namespace rarezaru::commands
