#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rarezaru::commands {

// The whole content of a regular file when it can be read and is valid UTF-8; nothing otherwise.
// Anything that is not a regular file (a folder, a device, a pipe) counts as unreadable, so a
// candidate such as /dev/zero cannot make a call read forever.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace rarezaru::commands
