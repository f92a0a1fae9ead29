/*
 * Puts the content in a temporary beside the target and gives it the target's name only after the
 * stream has reported success, so a failed write leaves an existing target as it was.
 */
#include "atomic_file.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace rarezaru::stats {

void write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    // A bare name such as "a.json" has an empty parent path; "." stands in, so create_directories
    // gets a real folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder);
    // The process id keeps two writers of one target from sharing a temporary.
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += ".part";
    const std::filesystem::path temporary = folder / name;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing brings a buffered write error into the stream state before it is tested.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, target);
}

}  // namespace rarezaru::stats
