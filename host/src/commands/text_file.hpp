#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rarezaru::commands {

// The whole content of a regular file of at most `max_bytes` bytes that is valid UTF-8; nothing
// otherwise. Anything that is not a regular file when opened (a folder, a device, a pipe, even one
// swapped in for the file a moment before) counts as unreadable, and so does a larger file, so a
// candidate can neither hold a call nor fill its memory.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path, std::size_t max_bytes);

// An environment variable's value as UTF-8; nothing when it is unset or not valid Unicode.
std::optional<std::string> environment_text(const char* name);

}  // namespace rarezaru::commands
