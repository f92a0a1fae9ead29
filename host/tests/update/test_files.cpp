/*
 * Gives tests a file's exact contents and a folder's entry names for comparison.
 */
#include "test_files.hpp"

#include <fstream>
#include <iterator>

namespace rarezaru::update::testing {

std::string read_file(const std::filesystem::path& path) {
    // Binary mode stops Windows from turning CRLF into LF, which would change the bytes.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace rarezaru::update::testing
