#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace rarezaru::update::testing {

// The file's bytes exactly; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The names of everything in `folder`, to show that nothing was left behind.
std::set<std::string> names_in(const std::filesystem::path& folder);

}  // namespace rarezaru::update::testing
